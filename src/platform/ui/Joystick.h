#pragma once
// The floating on-screen stick. Pressing inside its area puts the stick's
// base where the finger went down; the knob follows the finger, clamped to
// handleRange x baseRadius from the base. Releasing hides the stick and the
// value returns to zero. WASD and the arrow keys drive it too.
//
// Values: Direction() = (knob - base) / (handleRange x baseRadius) with y
// negated, so pushing up reads +1 (forward). Inside the dead zone the value
// is zero; with snapping an axis reads -1, 0 or 1 by the stick's eighth of
// the circle.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

class Joystick : public Component {
public:
    // Fraction of baseRadius the knob may travel.
    float handleRange = 1.0f;
    // Deflections shorter than this (0..1) read zero.
    float deadZone = 0.0f;
    bool snapX = false;
    bool snapY = false;
    // Radius of the base circle and of the knob, canvas units.
    float baseRadius = 120.0f;
    float knobRadius = 50.0f;
    Color baseColor{1.0f, 1.0f, 1.0f, 0.35f};
    Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};

    void VisitFields(FieldVisitor& v) override {
        v.Field("handleRange", handleRange);
        v.Field("deadZone", deadZone);
        v.Field("snapX", snapX);
        v.Field("snapY", snapY);
        v.Field("baseRadius", baseRadius);
        v.Field("knobRadius", knobRadius);
        v.Field("baseColor", baseColor);
        v.Field("knobColor", knobColor);
    }

    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }
    float Horizontal() const { return value.x; }
    float Vertical() const { return value.y; }

    // Finger (or mouse) input, canvas units; the UISystem calls these.
    void BeginDrag(glm::vec2 canvasPosition);
    void Drag(glm::vec2 canvasPosition);
    void EndDrag();
    // Keyboard input: a raw direction (x right, y forward), used while no
    // finger holds the stick.
    void SetKeyboardDirection(glm::vec2 direction);

    bool IsDragging() const { return dragging; }
    // Where the stick is drawn while held, canvas units.
    glm::vec2 BasePosition() const { return basePosition; }
    glm::vec2 KnobPosition() const { return knobPosition; }

    void OnDisable() override;

private:
    void Evaluate(glm::vec2 raw);

    glm::vec2 value{0.0f};
    glm::vec2 basePosition{0.0f};
    glm::vec2 knobPosition{0.0f};
    bool dragging = false;
};

}  // namespace Platform
