#include "player/ShootSystem.h"

#include <SDL_scancode.h>

#include <algorithm>

#include "balls/BallBase.h"
#include "characters/UnitBase.h"
#include "data/ShootSignal.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/services/SignalHub.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(ShootSystem)

bool ShootSystem::ThrowReleased() {
    using Platform::Input;
    if (Input::PointerReleased() || Input::GetKeyDown(SDL_SCANCODE_SPACE)) return true;
    const auto& touches = Input::Touches();
    return !touches.empty() && touches.front().phase == Platform::TouchPhase::Ended;
}

void ShootSystem::OnInit() {
    // Bound to this system: the hub outlives the scene, the listener does not.
    Platform::SignalHub::Get<ShootSignal>()->AddListener(this, &ShootSystem::Shoot);
}

void ShootSystem::OnUpdate() {
    game->RoundTime += GetScene().GetTime().deltaTime;
    PlayerConditionForShooting();
}

void ShootSystem::PlayerConditionForShooting() {
    UnitBase* unit = game->Player.Get();
    if (isShoot) {
        throwPassedTime += GetScene().GetTime().deltaTime;
        if (throwPassedTime < delayForThrowDisableTime) return;
        throwPassedTime = 0.0f;
        // The player may have changed during the wind-up: the ball that
        // leaves is the one in the current player's hand.
        if (unit) {
            Shoot(unit->BallInHand.Get());
            if (unit->Animator) {
                unit->Animator->SetBool("Has Ball", false);
                unit->Animator->SetBool("Throw", false);
            }
        }
        isShoot = false;
    }
    if (!unit || !ThrowReleased()) return;
    // An empty hand is told by the anchor's children, as the pick-up does.
    Platform::Transform* anchor = unit->BallPositionInHeand.Get();
    if (!anchor || anchor->ChildCount() == 0) return;
    if (unit->Animator) unit->Animator->SetBool("Throw", true);
    isShoot = true;
}

void ShootSystem::Shoot(BallBase* ball) {
    if (!ball || !ball->GetTransform().Parent()) return;
    ball->GetTransform().SetParent(nullptr, true);

    UnitBase* thrower = ball->CurrentUnit.Get();
    UnitBase* player = game ? game->Player.Get() : nullptr;
    float bonus = 0.0f;
    // A non-positive period is a configuration fault; it gives no bonus
    // rather than an infinite or undefined speed.
    if (thrower && player && thrower->TeamID() == player->TeamID() &&
        config->AddPlayerTeamBallSpeedPerSeconds > 0.0f)
        bonus = game->RoundTime / config->AddPlayerTeamBallSpeedPerSeconds *
                config->PlayerTeamBallSpeedPerAdding;
    ball->AddSpeed = std::min(bonus, MaxAddSpeed);
    ball->Shoot();

    if (thrower) {
        thrower->BallInHand.Reset();
        thrower->FreeBall.Reset();
        thrower->Target.Reset();
    }
}

void ShootSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystem::VisitFields(v);
    v.Field("delayForThrowDisableTime", delayForThrowDisableTime);
}

}  // namespace Arena
