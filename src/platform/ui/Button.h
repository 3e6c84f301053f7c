#pragma once
// A push button: a click is a press and a release over the same button.
// Its look is the Image on the same object, darkened while held and greyed
// when not interactable.
#include "platform/scene/Component.h"
#include "platform/services/Event.h"

namespace Platform {

class Button : public Component {
public:
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.5f};

    // Raised on every click (and by Press()). Listeners may add or remove
    // listeners, or deactivate the button, while it is raised.
    Event<> ClickEvent;

    void VisitFields(FieldVisitor& v) override {
        v.Field("interactable", interactable);
        v.Field("pressedTint", pressedTint);
        v.Field("disabledTint", disabledTint);
    }

    // Clicks the button from code: raises ClickEvent when it is interactable
    // and active. Returns whether it did.
    bool Press();
    bool CanReceiveInput() const { return interactable && IsActiveAndEnabled(); }
    // Held down by the pointer right now.
    bool IsHeld() const { return held; }

    void LateUpdate() override;

private:
    friend class UISystem;
    bool held = false;
};

}  // namespace Platform
