#pragma once
// Routes the pointer to the widgets of a scene's canvases, once per frame
// (the canvases ask for it before any game Update).
//
// Hit-testing walks the UI in reverse draw order (the last drawn is on top):
// canvases by sortingOrder, each depth-first, parent before children. Only
// active objects with enabled, interactable buttons and joysticks, and
// images that catch clicks, receive the pointer; the first whose rectangle
// holds the point takes it (a click-catching image swallows it).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneService.h"

namespace Platform {

class Button;
class Canvas;
class Image;
class Joystick;
class Scene;
class SceneObject;

class UISystem : public SceneService {
public:
    explicit UISystem(Scene& scene) : scene(scene) {}

    // Reads Input and drives buttons and joysticks; runs once per frame
    // however many canvases ask.
    void ProcessFrame();

    // The topmost widget (object with a button or joystick able to take the
    // pointer, or a click-catching image) under a screen point, or nullptr.
    SceneObject* HitTest(glm::vec2 screenPosition) const;

    // Every active UI object (with a RectTransform or a Canvas) in draw
    // order, with the canvas it belongs to. The list is rebuilt by every
    // call into a buffer the system keeps (drawing asks each frame and must
    // not allocate), so read it before asking again.
    struct Element {
        SceneObject* object;
        Canvas* canvas;
    };
    const std::vector<Element>& DrawOrder() const;

private:
    void PointerDown(glm::vec2 screenPosition);
    void PointerUp(glm::vec2 screenPosition);
    // Lets go of the held button and stick without a click.
    void CancelPointer();
    // An enabled, interactable button or stick, or a click-catching image.
    static bool TakesPointer(const SceneObject& object);

    Scene& scene;
    std::int64_t processedFrame = -1;
    Ref<Button> pressedButton;
    Ref<Joystick> draggedJoystick;
    mutable std::vector<Element> order;
    mutable std::vector<Canvas*> canvases;
    std::vector<Joystick*> joysticks;
    // HitTest's kept lists: the widgets, and the objects taking the pointer.
    mutable std::vector<Button*> buttons;
    mutable std::vector<Joystick*> sticks;
    mutable std::vector<Image*> images;
    mutable std::vector<SceneObject*> takers;
};

}  // namespace Platform
