#pragma once
// FindFreeBall: decides on entry and leaves at once. It picks the nearest
// ball of the character's team lying on a spawner and rolls whether to walk
// to it (MoveToTargetBall) or to wander (RunAwayFromEnemyWithBall); with no
// such ball it wanders without a roll.
//
// Characters of the player's team grow keener on free balls as the round
// goes on: their walk weight rises with RoundTime, capped at 100.
#include <array>

#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Arena {

class UnitBase;
class GameData;
class GameConfig;
class BallBase;

class PersonFindFreeBallState : public IState<PersonStates> {
public:
    PersonFindFreeBallState(StateMachine<PersonStates>& machine, PersonStates key, GameData* game,
                            UnitBase* thisUnit, GameConfig* config);

    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    // Weight 0: walk to the ball; weight 1: do not.
    const std::array<float, 2>& ShootChanses() const { return shootChanses; }

private:
    // The nearest own-team ball lying on a spawner; of equal distances the
    // earlier spawner's. None when no spawner holds one.
    BallBase* FindNearestBall() const;

    Platform::Ref<GameData> game;
    Platform::Ref<UnitBase> thisUnit;
    GameConfig* config = nullptr;
    std::array<float, 2> shootChanses{0.0f, 0.0f};
};

}  // namespace Arena
