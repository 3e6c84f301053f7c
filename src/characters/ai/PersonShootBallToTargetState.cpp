#include "characters/ai/PersonShootBallToTargetState.h"

#include "balls/BallBase.h"
#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "characters/ai/Utils.h"
#include "data/GameData.h"
#include "data/ShootSignal.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Random.h"
#include "platform/services/SignalHub.h"

namespace Arena {

PersonShootBallToTargetState::PersonShootBallToTargetState(StateMachine<PersonStates>& machine,
                                                           PersonStates key,
                                                           Platform::Animator* animator,
                                                           GameData* game, UnitBase* thisUnit)
    : IState(machine, key), animator(animator), game(game), thisUnit(thisUnit) {
    if (thisUnit->BallPositionInHeand) originalRotate = thisUnit->BallPositionInHeand->Rotation();
}

void PersonShootBallToTargetState::OnEnter() {
    float accuracy = game ? game->AIAccuracyPercent : 100.0f;
    shootChanses = {accuracy, 100.0f - accuracy};
    if (animator) animator->SetBool("Throw", true);
    isShoot = true;
}

void PersonShootBallToTargetState::Tick() {
    if (!isShoot) return;
    throwPassedTime += thisUnit->GetScene().GetTime().deltaTime;
    if (throwPassedTime < delayForThrowDisableTime) return;
    Throw();
    isShoot = false;
    stateMachine.SetState(PersonStates::FindFreeBall);
}

void PersonShootBallToTargetState::OnExit() {
    throwPassedTime = 0.0f;
    if (animator) {
        animator->SetBool("Has Ball", false);
        animator->SetBool("Throw", false);
    }
    isShoot = false;
    if (thisUnit && thisUnit->BallPositionInHeand)
        thisUnit->BallPositionInHeand->SetRotation(originalRotate);
}

bool PersonShootBallToTargetState::Throw() {
    UnitBase& unit = *thisUnit;
    BallBase* ball = unit.BallInHand.Get();
    if (ball && !IsInHandOf(*ball, unit)) {
        // The link outlived the ball (balls are pooled and reused): throwing
        // it would launch a ball lying elsewhere or carried by someone else,
        // and keeping it would make the character believe it is armed.
        unit.BallInHand.Reset();
        ball = nullptr;
    }
    UnitBase* target = unit.Target.Get();
    if (!ball || !unit.BallPositionInHeand) return false;
    // A target hit by someone else during the wind-up lies down in the
    // thrower's team: the ball would pass through it. Keep the ball.
    if (!target || target->Fallen || target->TeamID() == unit.TeamID()) return false;
    glm::vec3 targetPosition = target->GetTransform().Position();
    Platform::Transform& hand = *unit.BallPositionInHeand;
    glm::vec3 handPosition = hand.Position();
    bool exact = Utils::Choose(shootChanses) == 0.0f;
    glm::vec3 aim{targetPosition.x - handPosition.x, targetPosition.y - handPosition.y + AimHeight,
                  targetPosition.z - handPosition.z};
    if (!exact) {
        // x is drawn before z, so a seed replays the same misses.
        aim.x += Platform::Random::Range(-MaxAimError, MaxAimError);
        aim.z += Platform::Random::Range(-MaxAimError, MaxAimError);
    }
    hand.LookAt(handPosition + aim);
    Platform::SignalHub::Get<ShootSignal>()->Dispatch(ball);
    return true;
}

bool PersonShootBallToTargetState::IsInHandOf(const BallBase& ball, const UnitBase& unit) {
    return ball.GetSceneObject().ActiveInHierarchy() && !ball.IsFlying() &&
           ball.CurrentUnit.Get() == &unit;
}

}  // namespace Arena
