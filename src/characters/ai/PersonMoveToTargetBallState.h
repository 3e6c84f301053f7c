#pragma once
// MoveToTargetBall: walks to the chosen FreeBall until a ball is in hand.
// Gives up (back to FindFreeBall) when the agent is off, the ball is gone or
// another character took it.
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

class PersonMoveToTargetBallState : public IState<PersonStates> {
public:
    PersonMoveToTargetBallState(StateMachine<PersonStates>& machine, PersonStates key,
                                GameData* gameData, UnitBase* thisUnit);

    void Tick() override;
    void OnEnter() override;
    // Stops the walk where the character is.
    void OnExit() override;

    // Whether `ball` is no longer there for `unit` to pick up: another
    // character holds it, or it left the arena for the ball pool (and may
    // have come back for another team).
    static bool IsTakenFrom(const BallBase& ball, const UnitBase& unit);

private:
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> gameData;
    Platform::Ref<UnitBase> thisUnit;
};

}  // namespace Arena
