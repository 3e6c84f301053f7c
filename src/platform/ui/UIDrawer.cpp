/*
 * Turns a scene's UI elements into filled shapes and glyphs in an ImGui draw list, back to front.
 * Draw takes the elements in the order UISystem gives, works out each one's pixel rectangle and a
 * single size scale, and passes both on to the image and text helpers. A sprite name picks a
 * built-in icon made of simple shapes in a unit square, and a name that is no icon ends as a plain
 * rectangle. Text is first broken into lines, then placed, because the vertical alignment needs
 * the number of lines.
 */
#include "platform/ui/UIDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace Platform {
namespace {

ImVec2 Im(glm::vec2 v) {
    return {v.x, v.y};
}

ImU32 ImColor32(const Color& c) {
    glm::vec4 k = glm::clamp(c, 0.0f, 1.0f);
    return ImGui::ColorConvertFloat4ToU32({k.r, k.g, k.b, k.a});
}

// The built-in icons, drawn in a unit square: (x, y) from -1 to 1, y down,
// mapped onto the largest square centred in the rectangle.
struct IconFrame {
    glm::vec2 centre;
    // Half the square's side in pixels: a 200 x 80 rectangle gives 40, so f(1, 0) lies 40 pixels
    // right of the centre.
    float half;
    ImVec2 operator()(float x, float y) const { return Im(centre + glm::vec2(x, y) * half); }
    // One argument scales a length (radius, thickness, rounding) without adding the centre; two
    // arguments map a point.
    float operator()(float length) const { return length * half; }
};

// Alpha is left as it is, so the darker parts of an icon fade together with the rest.
ImU32 Shade(const Color& c, float factor) {
    return ImColor32(Color(c.r * factor, c.g * factor, c.b * factor, c.a));
}

// A filled quad for the bar from `a` to `b` (unit-square points) of the given width.
void Bar(ImDrawList& list, const IconFrame& f, glm::vec2 a, glm::vec2 b, float width, ImU32 color) {
    glm::vec2 along = b - a;
    float length = glm::length(along);
    // Two equal points give no direction, and the division below would be by zero.
    if (length <= 0.0f) return;
    // The perpendicular of half the width. From (0, -0.3) to (0, 0.3) at width 0.1 it is (-0.05,
    // 0), so the corners lie 0.05 to either side of the line.
    glm::vec2 side = glm::vec2(-along.y, along.x) / length * (width * 0.5f);
    list.AddQuadFilled(f(a.x + side.x, a.y + side.y), f(b.x + side.x, b.y + side.y),
                       f(b.x - side.x, b.y - side.y), f(a.x - side.x, a.y - side.y), color);
}

// The direction must have unit length, as it also sets the arrow's size. The head is built from it
// and its perpendicular, so one set of numbers serves all four arrows.
void DrawArrow(ImDrawList& list, const IconFrame& f, glm::vec2 direction, ImU32 color) {
    glm::vec2 d = direction;
    glm::vec2 n(-d.y, d.x);
    auto at = [&](float along, float across) {
        glm::vec2 p = d * along + n * across;
        return f(p.x, p.y);
    };
    // The shaft runs on to 0.1 while the head starts at 0.05; the overlap leaves no gap between
    // them.
    Bar(list, f, -d * 0.85f, d * 0.1f, 0.36f, color);
    list.AddTriangleFilled(at(0.05f, -0.6f), at(0.95f, 0.0f), at(0.05f, 0.6f), color);
}

// A loudspeaker facing right: the box and its cone.
void DrawSpeaker(ImDrawList& list, const IconFrame& f, ImU32 color) {
    list.AddRectFilled(f(-0.85f, -0.28f), f(-0.45f, 0.28f), color);
    list.AddQuadFilled(f(-0.5f, -0.28f), f(0.05f, -0.75f), f(0.05f, 0.75f), f(-0.5f, 0.28f), color);
}

void DrawPhone(ImDrawList& list, const IconFrame& f, ImU32 color) {
    // The last three arguments are corner rounding, flags and line thickness.
    list.AddRect(f(-0.34f, -0.62f), f(0.34f, 0.62f), color, f(0.12f), 0, f(0.12f));
    list.AddRectFilled(f(-0.1f, 0.38f), f(0.1f, 0.46f), color);
}

// False for a name that is no icon.
bool DrawIcon(ImDrawList& list, const Image& image, const UIRect& rect) {
    const Color base = image.DrawColor();
    const ImU32 color = ImColor32(base);
    const ImU32 dark = Shade(base, 0.72f);
    glm::vec2 size = rect.Size();
    // The shorter side sets the size, so an icon keeps its proportions in a stretched rectangle.
    IconFrame f{rect.Center(), std::min(size.x, size.y) * 0.5f};
    const std::string& s = image.sprite;
    if (s == "coin") {
        list.AddCircleFilled(f(0, 0), f(1.0f), color, 40);
        list.AddCircle(f(0, 0), f(0.74f), dark, 40, f(0.1f));
        list.AddRectFilled(f(-0.09f, -0.42f), f(0.09f, 0.42f), dark, f(0.06f));
    } else if (s == "gear") {
        for (int tooth = 0; tooth < 8; ++tooth) {
            // Eight teeth, 45 degrees apart.
            float a = tooth * 3.14159265f / 4.0f;
            glm::vec2 dir(std::cos(a), std::sin(a));
            Bar(list, f, dir * 0.55f, dir * 0.98f, 0.3f, color);
        }
        // A stroke 0.36 wide on radius 0.5 covers 0.32 to 0.68: it overlaps the teeth, which start
        // at 0.55, and leaves the hub open.
        list.AddCircle(f(0, 0), f(0.5f), color, 32, f(0.36f));
    } else if (s == "hand") {
        // A hand pointing up: the index finger, three folded fingers, the palm, the thumb.
        list.AddRectFilled(f(-0.34f, -0.95f), f(-0.06f, 0.0f), color, f(0.14f));
        for (int finger = 0; finger < 3; ++finger) {
            // The fingers start at -0.06, 0.14 and 0.34, each 0.2 wide, so they stand side by
            // side; the palm covers their lower ends.
            float x = -0.06f + finger * 0.2f;
            list.AddRectFilled(f(x, -0.38f), f(x + 0.2f, 0.05f), color, f(0.09f));
        }
        list.AddRectFilled(f(-0.42f, -0.12f), f(0.56f, 0.72f), color, f(0.26f));
        Bar(list, f, {-0.3f, 0.35f}, {-0.72f, -0.05f}, 0.26f, color);
        // The radius is half the thumb's width, which rounds off its square end.
        list.AddCircleFilled(f(-0.72f, -0.05f), f(0.13f), color, 16);
        list.AddRectFilled(f(-0.3f, 0.72f), f(0.46f, 0.98f), dark, f(0.08f));
    } else if (s == "arrow-left") {
        DrawArrow(list, f, {-1, 0}, color);
    } else if (s == "arrow-right") {
        DrawArrow(list, f, {1, 0}, color);
    } else if (s == "arrow-up") {
        DrawArrow(list, f, {0, -1}, color);
    } else if (s == "arrow-down") {
        DrawArrow(list, f, {0, 1}, color);
    } else if (s == "vibration-on") {
        DrawPhone(list, f, color);
        for (float side : {-1.0f, 1.0f}) {
            Bar(list, f, {side * 0.56f, -0.3f}, {side * 0.56f, 0.3f}, 0.1f, color);
            Bar(list, f, {side * 0.78f, -0.18f}, {side * 0.78f, 0.18f}, 0.1f, color);
        }
    } else if (s == "vibration-off") {
        DrawPhone(list, f, dark);
        Bar(list, f, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.16f, color);
    } else if (s == "sound-on") {
        DrawSpeaker(list, f, color);
        // Two sound waves, as arcs to the right of the cone.
        for (float radius : {0.42f, 0.72f}) {
            // Angles are in radians with 0 pointing right, so each arc opens evenly about the
            // speaker's axis. PathStroke also empties the path for the next arc.
            list.PathArcTo(f(0.05f, 0.0f), f(radius), -0.8f, 0.8f, 16);
            list.PathStroke(color, 0, f(0.12f));
        }
    } else if (s == "sound-off") {
        DrawSpeaker(list, f, dark);
        Bar(list, f, {0.3f, -0.35f}, {0.95f, 0.35f}, 0.14f, color);
        Bar(list, f, {0.3f, 0.35f}, {0.95f, -0.35f}, 0.14f, color);
    } else if (s == "check") {
        Bar(list, f, {-0.75f, 0.05f}, {-0.25f, 0.55f}, 0.24f, color);
        Bar(list, f, {-0.33f, 0.55f}, {0.8f, -0.6f}, 0.24f, color);
    } else {
        // Nothing has been added to the list by now, so DrawImage can fill the rectangle instead.
        return false;
    }
    return true;
}

void DrawImage(ImDrawList& list, const Image& image, const UIRect& rect, float scale) {
    ImU32 color = ImColor32(image.DrawColor());
    // The circle is tested first, so it wins over a sprite name and corner rounding.
    if (image.IsCircle()) {
        glm::vec2 size = rect.Size();
        list.AddCircleFilled(Im(rect.Center()), std::min(size.x, size.y) * 0.5f, color, 48);
    } else if (image.sprite.empty() || !DrawIcon(list, image, rect)) {
        list.AddRectFilled(Im(rect.min), Im(rect.max), color, image.cornerRadius * scale);
    }
}

// Lines are broken at the rectangle's width and each one is aligned on its
// own, so centred text stays centred line by line.
void DrawText(ImDrawList& list, ImFont& font, const Text& text, const UIRect& rect, float scale) {
    if (text.text.empty()) return;
    float px = text.fontSize * scale;
    float wrapWidth = text.wrap ? std::max(rect.Size().x, 1.0f) : FLT_MAX;
    // The wrap call takes a factor on the font's own size, not pixels: 24 px from a font of size
    // 48 is 0.5.
    float fontScale = px / font.FontSize;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    // Kept between calls: text is laid out every frame.
    static std::vector<Line> lines;
    // The entries point into this text's string, so they hold for this call only.
    lines.clear();
    const char* s = text.text.c_str();
    const char* end = s + text.text.size();
    while (s < end) {
        const char* lineEnd =
            text.wrap ? font.CalcWordWrapPositionA(fontScale, s, end, wrapWidth) : end;
        // The wrap position may lie beyond a line break in the text, so the line is cut at the
        // first one.
        const char* newline = std::find(s, lineEnd, '\n');
        if (newline < lineEnd) lineEnd = newline;
        if (lineEnd == s && newline != s)
            lineEnd = s + 1;  // a word longer than the line: at least one char
        // Measured without wrapping, as the line is already cut.
        float width = font.CalcTextSizeA(px, FLT_MAX, 0.0f, s, lineEnd).x;
        lines.push_back({s, lineEnd, width});
        s = lineEnd;
        // Spaces at a break are dropped so that the next line starts flush, but at most one
        // newline is taken: "a\n\nb" gives three lines, the middle one empty.
        while (s < end && (*s == ' ' || *s == '\n')) {
            bool wasNewline = *s == '\n';
            ++s;
            if (wasNewline) break;
        }
    }
    glm::vec2 align = text.AlignmentFactors();
    float blockHeight = px * static_cast<float>(lines.size());
    // Two 24 px lines in a height of 80 leave 32 px, so a factor of 0.5 starts them 16 px down. A
    // block taller than the rectangle makes this negative and sticks out at both ends when
    // centred.
    float y = rect.min.y + (rect.Size().y - blockHeight) * align.y;
    ImU32 color = ImColor32(text.color);
    for (const Line& line : lines) {
        float x = rect.min.x + (rect.Size().x - line.width) * align.x;
        list.AddText(&font, px, {x, y}, color, line.begin, line.end);
        y += px;
    }
}

void DrawJoystick(ImDrawList& list, const Joystick& joystick, float scale) {
    if (!joystick.IsDragging()) return;
    list.AddCircleFilled(Im(joystick.BasePosition() * scale), joystick.baseRadius * scale,
                         ImColor32(joystick.baseColor), 48);
    // Added after the base, so the knob lies on top.
    list.AddCircleFilled(Im(joystick.KnobPosition() * scale), joystick.knobRadius * scale,
                         ImColor32(joystick.knobColor), 32);
}

}  // namespace

void UIDrawer::Draw(Scene& scene, ImDrawList& list, ImFont& font) {
    // This refers to a buffer UISystem refills whenever DrawOrder or HitTest builds the order, so
    // nothing in the loop may call them.
    for (const UISystem::Element& element : scene.GetService<UISystem>().DrawOrder()) {
        SceneObject& object = *element.object;
        auto* rt = object.GetComponent<RectTransform>();
        // A Canvas object is listed even without a RectTransform, and then has no rectangle to
        // draw in.
        if (!rt) continue;
        // Widgets are drawn at their Transform's scale and offset (tweens
        // shake, punch and move them); sizes inside them scale along.
        glm::vec2 drawScale = rt->DrawScale();
        // Font size and corner radius are single numbers, so the smaller axis counts: a scale
        // factor of 1.5 with a draw scale of (2, 1) gives 1.5, and a 36 unit font becomes 54 px.
        // The rectangle itself stretches on both axes.
        float scale = element.canvas->ScaleFactor() * std::min(drawScale.x, drawScale.y);
        UIRect rect = rt->ScreenRect();
        // The draw order checks only that objects are active, so each widget's enabled state is
        // tested here. The image goes first, which puts text on the same object over it.
        if (auto* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled())
            DrawImage(list, *image, rect, scale);
        if (auto* text = object.GetComponent<Text>(); text && text->IsActiveAndEnabled())
            DrawText(list, font, *text, rect, scale);
        if (auto* joystick = object.GetComponent<Joystick>();
            joystick && joystick->IsActiveAndEnabled())
            DrawJoystick(list, *joystick, scale);
    }
}

}  // namespace Platform
