#pragma once
// ShootBallToTarget: winds up for 0.2 seconds, aims the hand anchor at the
// target (exactly, or with an error on the ground plane by the match's AI
// accuracy) and throws through ShootSignal, then looks for a ball again.
// A hit during the wind-up ends the state from outside: no throw, and the
// ball stays in the hand.
#include <array>
#include <glm/gtc/quaternion.hpp>

#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class UnitBase;
class GameData;
class BallBase;

class PersonShootBallToTargetState : public IState<PersonStates> {
public:
    static constexpr float ThrowDelay = 0.2f;   // seconds of wind-up
    static constexpr float AimHeight = 1.25f;   // aim above the target's feet, relative to the hand
    static constexpr float MaxAimError = 5.0f;  // world units on x and on z

    // Captures the hand anchor's current world orientation, restored after
    // every visit.
    PersonShootBallToTargetState(StateMachine<PersonStates>& machine, PersonStates key,
                                 Platform::Animator* animator, GameData* game, UnitBase* thisUnit);

    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    // Whether `ball` is really carried by `unit`: in play, not flying, held
    // by it.
    static bool IsInHandOf(const BallBase& ball, const UnitBase& unit);

private:
    // Aims along the target and dispatches the throw; false when there is
    // nothing to throw or nobody to throw at.
    bool Throw();

    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> game;
    Platform::Ref<UnitBase> thisUnit;
    glm::quat originalRotate{1.0f, 0.0f, 0.0f, 0.0f};
    // Weight 0: an exact throw; weight 1: a throw with error.
    std::array<float, 2> shootChanses{0.0f, 0.0f};
    float delayForThrowDisableTime = ThrowDelay;
    float throwPassedTime = 0.0f;
    bool isShoot = false;
};

}  // namespace Arena
