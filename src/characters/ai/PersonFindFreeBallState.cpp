/*
 * Makes a single decision during OnEnter, so Tick has nothing to do. OnEnter first refreshes the
 * two weights for the player's team, then asks FindNearestBall for a candidate and rolls between
 * fetching it and wandering. The chosen ball travels to the next state through unit.FreeBall.
 */
#include "characters/ai/PersonFindFreeBallState.h"

#include <algorithm>
#include <limits>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "characters/ai/Utils.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "platform/scene/Transform.h"

namespace Arena {

PersonFindFreeBallState::PersonFindFreeBallState(StateMachine<PersonStates>& machine,
                                                 PersonStates key, GameData* game,
                                                 UnitBase* thisUnit, GameConfig* config)
    : IState(machine, key), game(game), thisUnit(thisUnit), config(config) {
    // Without a configuration the weights are 0 for walking and 100 for staying.
    float chance = config ? config->ChanceMovingToFreeBall : 0.0f;
    shootChanses = {chance, 100.0f - chance};
}

void PersonFindFreeBallState::OnEnter() {
    UnitBase& unit = *thisUnit;
    // The player's team grows keener on free balls as the round goes on.
    // The stay weight keeps the base chance; other teams keep whatever
    // weights they had last.
    if (game && config && game->Player && game->Player->TeamID() == unit.TeamID()) {
        // With a base chance of 40 and 10 added per 30 seconds, a RoundTime of 60 gives 40 + (60 /
        // 30) * 10 = 60. The stay weight is then still 60, so the pair need not sum to 100.
        float raised = config->ChanceMovingToFreeBall +
                       (game->RoundTime / config->AddPlayerTeamMoveForBallChansePerSeconds) *
                           config->PlayerTeamMoveForBallChansePercentAdding;
        shootChanses = {std::min(100.0f, raised), 100.0f - config->ChanceMovingToFreeBall};
    }
    BallBase* ball = FindNearestBall();
    if (!ball) {
        stateMachine.SetState(PersonStates::RunAwayFromEnemyWithBall);
        return;
    }
    if (Utils::Choose(shootChanses) == 0.0f) {
        // Stored before the switch because MoveToTargetBall reads FreeBall for its destination and
        // returns here when it is empty.
        unit.FreeBall = ball;
        stateMachine.SetState(PersonStates::MoveToTargetBall);
    } else {
        stateMachine.SetState(PersonStates::RunAwayFromEnemyWithBall);
    }
}

void PersonFindFreeBallState::Tick() {}

void PersonFindFreeBallState::OnExit() {}

BallBase* PersonFindFreeBallState::FindNearestBall() const {
    if (!game) return nullptr;
    UnitBase& unit = *thisUnit;
    glm::vec3 here = unit.GetTransform().Position();
    BallBase* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& spawnerRef : game->BallSpawns) {
        BallSpawner* spawner = spawnerRef.Get();
        // HasBall is asked first, since the slot's ball is dereferenced below without a check of
        // its own.
        if (!spawner || !spawner->HasBall()) continue;
        BallBase* ball = spawner->BallSlot.Get();
        if (ball->TeamID() != unit.TeamID()) continue;
        glm::vec3 offset = ball->GetTransform().Position() - here;
        float distance = glm::dot(offset, offset);
        // Strictly nearer only: of equal distances the earlier spawner wins.
        if (distance < best) {
            best = distance;
            nearest = ball;
        }
    }
    return nearest;
}

}  // namespace Arena
