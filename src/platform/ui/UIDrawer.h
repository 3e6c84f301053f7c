#pragma once
// Draws a scene's UI into a Dear ImGui draw list: images as filled shapes,
// text laid out line by line in its rectangle, joysticks while held. Works
// without any graphics backend, so what a screen shows can be tested
// headless. Only active objects with enabled widgets are drawn.
struct ImDrawList;
struct ImFont;

namespace Platform {

class Scene;

class UIDrawer {
public:
    // `font` is the font every Text is drawn with (scaled to its size).
    static void Draw(Scene& scene, ImDrawList& drawList, ImFont& font);
};

}  // namespace Platform
