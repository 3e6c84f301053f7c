/*
 * Mouse input is gathered once per frame and spent in the physics step. Update and FixedUpdate
 * both call TakeFrameInput, so whichever runs first in a frame adds to pendingMouseX and
 * pendingAttack. FixedUpdate then turns, walks and attacks, clearing both so that a further step
 * in the same frame does not use them again.
 */
#include "decor/AnimatorMovementCharacter.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Random.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(AnimatorMovementCharacter)

using Platform::Input;

void AnimatorMovementCharacter::OnStart() {
    // Tells OnEnable that a later enable is a return to play; before this it leaves the pointer
    // alone.
    started = true;
    Input::SetPointerLocked(true);
}

void AnimatorMovementCharacter::OnEnable() {
    // Switched on again after playing: it steers with the mouse again.
    if (started) Input::SetPointerLocked(true);
}

void AnimatorMovementCharacter::OnDisable() {
    // The pointer is the player's again once nothing steers with it.
    Input::SetPointerLocked(false);
}

void AnimatorMovementCharacter::TakeFrameInput() {
    const std::int64_t frame = GetScene().GetTime().frameCount;
    if (frame == inputFrame) return;
    inputFrame = frame;
    if (Input::GetKeyDown(SDL_SCANCODE_ESCAPE)) Input::SetPointerLocked(false);
    if (!Input::PointerLocked()) {
        if (Input::PointerPressed()) Input::SetPointerLocked(true);
        // Returning here keeps the locking click out of pendingAttack and free pointer movement
        // out of the yaw.
        return;
    }
    pendingMouseX += Input::GetAxis("Mouse X");
    pendingAttack = pendingAttack || Input::PointerPressed();
}

void AnimatorMovementCharacter::Update() {
    // A frame with no physics step keeps its input for the next step.
    TakeFrameInput();
}

void AnimatorMovementCharacter::FixedUpdate() {
    TakeFrameInput();
    const float step = GetScene().GetTime().fixedDeltaTime;
    Platform::Transform& t = GetTransform();

    // 1. Look.
    rotY += pendingMouseX * mouseSensitivity * step;
    // Wraps to -180 to 180, so 190 becomes -170: the same heading, without the float growing over
    // many turns.
    rotY = std::remainder(rotY, 360.0f);
    pendingMouseX = 0.0f;
    const glm::quat yaw = glm::angleAxis(glm::radians(rotY), glm::vec3(0.0f, 1.0f, 0.0f));
    t.SetRotation(yaw);

    Platform::Animator* animator = CharacterAnimator.Get();
    if (!animator) {
        // Without an animator the object turns but does not walk, and the click is dropped rather
        // than kept for later.
        pendingAttack = false;
        return;
    }
    // 2. Move.
    animator->SetFloat("MoveX", Input::GetAxis("Horizontal"), smoothSwitchAnimation, step);
    animator->SetFloat("MoveZ", Input::GetAxis("Vertical"), smoothSwitchAnimation, step);
    // Read back after damping, so the walk eases in and out with the animation.
    const glm::vec3 move(animator->GetFloat("MoveX"), 0.0f, animator->GetFloat("MoveZ"));
    const float amount = std::min(glm::length(move), 1.0f);
    animator->SetFloat("Move", amount);
    // Damped axes of (1, 1) have length 1.41 and are divided by it, so diagonals are no faster;
    // (0.5, 0) stays at half speed.
    if (amount > 1e-3f)
        t.Translate(yaw * (move / std::max(glm::length(move), 1.0f)) * speed * step);

    // 3. Attack.
    if (pendingAttack) {
        animator->SetTrigger("AttackState");
        animator->SetInteger("AttackNumber", Platform::Random::Range(0, 2));
        animator->SetTrigger("Throw");
    }
    pendingAttack = false;
}

}  // namespace Arena
