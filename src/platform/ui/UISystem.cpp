#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"

namespace Platform {
namespace {

void Walk(SceneObject& object, Canvas* canvas, std::vector<UISystem::Element>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Canvas* own = object.GetComponent<Canvas>(); own && own != canvas)
        return;  // nested canvas: its own pass
    if (object.GetComponent<RectTransform>() || object.GetComponent<Canvas>())
        out.push_back({&object, canvas});
    for (auto& child : object.Children()) Walk(*child, canvas, out);
}

// Enabled components of class T on active objects, in enumeration order,
// into a kept list.
template <class T>
void CollectEnabled(const Scene& scene, std::vector<T*>& out) {
    scene.FindAll(out);
    std::erase_if(out, [](const T* t) { return !t->IsActiveAndEnabled(); });
}

glm::vec2 KeyboardDirection() {
    auto held = [](SDL_Scancode a, SDL_Scancode b) { return Input::GetKey(a) || Input::GetKey(b); };
    glm::vec2 d(0.0f);
    if (held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT)) d.x += 1.0f;
    if (held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT)) d.x -= 1.0f;
    if (held(SDL_SCANCODE_W, SDL_SCANCODE_UP)) d.y += 1.0f;
    if (held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN)) d.y -= 1.0f;
    return d;
}

}  // namespace

const std::vector<UISystem::Element>& UISystem::DrawOrder() const {
    CollectEnabled(scene, canvases);
    // Stable by sortingOrder; an insertion sort, as std::stable_sort takes a
    // heap buffer on every call and there are only a few canvases.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases[j]->sortingOrder < canvases[j - 1]->sortingOrder;
             --j)
            std::swap(canvases[j], canvases[j - 1]);
    order.clear();
    for (Canvas* c : canvases) Walk(c->GetSceneObject(), c, order);
    return order;
}

bool UISystem::TakesPointer(const SceneObject& object) {
    auto* button = object.GetComponent<Button>();
    auto* joystick = object.GetComponent<Joystick>();
    auto* image = object.GetComponent<Image>();
    return (button && button->CanReceiveInput()) || (joystick && joystick->IsActiveAndEnabled()) ||
           (image && image->catchesClicks && image->IsActiveAndEnabled());
}

SceneObject* UISystem::HitTest(glm::vec2 screenPosition) const {
    // The few objects that can take the pointer, found through the scene's
    // index of widgets, so the draw order is walked without asking each of
    // its elements (texts, frames, ...) for its widgets.
    takers.clear();
    auto consider = [this](auto& list) {
        scene.FindAll(list);
        for (auto* widget : list)
            if (TakesPointer(widget->GetSceneObject())) takers.push_back(&widget->GetSceneObject());
    };
    consider(buttons);
    consider(sticks);
    consider(images);
    if (takers.empty()) return nullptr;
    std::sort(takers.begin(), takers.end());
    const auto& order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject& object = *it->object;
        if (!std::binary_search(takers.begin(), takers.end(), &object)) continue;
        auto* rect = object.GetComponent<RectTransform>();
        if (rect && rect->ScreenRect().Contains(screenPosition)) return &object;
    }
    return nullptr;
}

void UISystem::ProcessFrame() {
    if (processedFrame == scene.GetTime().frameCount) return;
    processedFrame = scene.GetTime().frameCount;

    // The pointer can vanish without a release (focus lost: the window host
    // resets the input with the mouse still down); whatever it held is let
    // go, without a click, or the stick would keep steering.
    if (!Input::PointerHeld() && !Input::PointerReleased()) CancelPointer();
    // A tap shorter than a frame brings both flags at once: down, then up.
    if (Input::PointerPressed()) PointerDown(Input::PointerPosition());
    if (Joystick* joystick = draggedJoystick.Get()) {
        Canvas* canvas = joystick->GetSceneObject().GetComponentInParent<Canvas>();
        joystick->Drag(Input::PointerPosition() / (canvas ? canvas->ScaleFactor() : 1.0f));
    }
    if (Input::PointerReleased()) PointerUp(Input::PointerPosition());

    glm::vec2 keys = KeyboardDirection();
    CollectEnabled(scene, joysticks);
    for (Joystick* joystick : joysticks) joystick->SetKeyboardDirection(keys);
}

void UISystem::CancelPointer() {
    if (Joystick* joystick = draggedJoystick.Get()) joystick->EndDrag();
    draggedJoystick.Reset();
    if (Button* button = pressedButton.Get()) button->held = false;
    pressedButton.Reset();
}

void UISystem::PointerDown(glm::vec2 screenPosition) {
    // A new press never inherits a stale one.
    CancelPointer();
    SceneObject* target = HitTest(screenPosition);
    if (!target) return;
    if (auto* button = target->GetComponent<Button>(); button && button->CanReceiveInput()) {
        button->held = true;
        pressedButton = button;
    } else if (auto* joystick = target->GetComponent<Joystick>()) {
        Canvas* canvas = target->GetComponentInParent<Canvas>();
        joystick->BeginDrag(screenPosition / (canvas ? canvas->ScaleFactor() : 1.0f));
        draggedJoystick = joystick;
    }
}

void UISystem::PointerUp(glm::vec2 screenPosition) {
    if (Joystick* joystick = draggedJoystick.Get()) joystick->EndDrag();
    draggedJoystick.Reset();
    Button* button = pressedButton.Get();
    pressedButton.Reset();
    if (!button) return;
    button->held = false;
    if (HitTest(screenPosition) == &button->GetSceneObject()) button->Press();
}

}  // namespace Platform
