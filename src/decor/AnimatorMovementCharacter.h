#pragma once
// Drives a character from the keyboard and the mouse, for a free-roaming
// scene: the mouse turns it (the pointer is locked in the window and hidden
// while it plays), WASD or the arrow keys walk it, the left button attacks.
//
// Every physics step: the yaw `rotY` grows by the mouse's "Mouse X" times
// `mouseSensitivity` times the step; the animator floats "MoveX" and "MoveZ"
// follow the axes "Horizontal" and "Vertical", damped over
// `smoothSwitchAnimation`; a press of the button fires the trigger
// "AttackState" with "AttackNumber" 0 or 1 (the seeded random). For the
// primitive characters' pose driver it also sets "Move" (the walk cycle) and
// fires "Throw" (the arm swing), and walks the object at `speed` along the
// damped axes, turned by the yaw.
//
// Input of a frame counts once however many physics steps the frame runs
// (none, or several): a click is never lost or doubled and the mouse turns
// the same at any frame rate. Escape frees the pointer; a click locks it
// again (that click does not attack).
#include "platform/animation/Animator.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Arena {

class AnimatorMovementCharacter : public Platform::Component {
public:
    Platform::Ref<Platform::Animator> CharacterAnimator;
    float smoothSwitchAnimation = 0.2f;  // seconds of damping of "MoveX"/"MoveZ"
    float speed = 10.0f;                 // units per second at full stick
    float gravity = 20.0f;               // units per second squared (the floor is flat here)
    float mouseSensitivity = 100.0f;     // degrees per "Mouse X" unit per second of step
    float rotY = 0.0f;                   // degrees of yaw accumulated

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("CharacterAnimator", CharacterAnimator);
        v.Field("smoothSwitchAnimation", smoothSwitchAnimation);
        v.Field("speed", speed);
        v.Field("gravity", gravity);
        v.Field("mouseSensitivity", mouseSensitivity);
        v.Field("rotY", rotY);
    }
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // Takes the current frame's mouse movement and press, once per frame.
    void TakeFrameInput();

    bool started = false;
    std::int64_t inputFrame = -1;
    float pendingMouseX = 0.0f;
    bool pendingAttack = false;
};

}  // namespace Arena
