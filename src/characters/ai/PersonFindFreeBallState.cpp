#include "characters/ai/PersonFindFreeBallState.h"

#include <algorithm>

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "characters/ai/Utils.h"
#include "data/GameConfig.h"
#include "data/GameData.h"

namespace Arena {

PersonFindFreeBallState::PersonFindFreeBallState(StateMachine<PersonStates>& machine,
                                                 PersonStates key, GameData* game,
                                                 UnitBase* thisUnit, GameConfig* config)
    : IState(machine, key), game(game), thisUnit(thisUnit), config(config) {
    float chance = config ? config->ChanceMovingToFreeBall : 0.0f;
    shootChanses = {chance, 100.0f - chance};
}

void PersonFindFreeBallState::OnEnter() {
    // The ball classes join later; until then no ball is ever found.
    stateMachine.SetState(PersonStates::RunAwayFromEnemyWithBall);
}

void PersonFindFreeBallState::Tick() {}

void PersonFindFreeBallState::OnExit() {}

BallBase* PersonFindFreeBallState::FindNearestBall() const {
    return nullptr;
}

}  // namespace Arena
