/*
 * Searches for an opponent on entry and acts on the result in Tick. OnEnter scans the other teams
 * in GameData and leaves its findings in unit.Target and allUnitsInYourTeam; Tick reads those two
 * to close in, wander or end the match. The search does not run again while the state stays
 * current.
 */
#include "characters/ai/PersonFindEnemyTeamCharacterState.h"

#include <limits>

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/scene/Transform.h"

namespace Arena {

PersonFindEnemyTeamCharacterState::PersonFindEnemyTeamCharacterState(
    StateMachine<PersonStates>& machine, PersonStates key, GameData* gameData, UnitBase* thisUnit)
    : IState(machine, key), animator(thisUnit->Animator), gameData(gameData), thisUnit(thisUnit) {}

void PersonFindEnemyTeamCharacterState::OnEnter() {
    UnitBase& unit = *thisUnit;
    allUnitsInYourTeam = true;
    runAwayFromTarget.Reset();
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 here = unit.GetTransform().Position();
    if (gameData) {
        for (const auto& [teamId, members] : gameData->UnitsInTeam) {
            if (teamId == unit.TeamID()) continue;
            for (const auto& member : members) {
                UnitBase* other = member.Get();
                if (!other) continue;
                if (other->Fallen) {
                    allUnitsInYourTeam = false;
                    continue;
                }
                glm::vec3 offset = other->GetTransform().Position() - here;
                // The squared length ranks candidates as the true distance would: 3 and 4 units
                // compare as 9 and 16.
                float distance = glm::dot(offset, offset);
                if (distance < best) {
                    best = distance;
                    runAwayFromTarget = member;
                }
            }
        }
    }
    // Written even when nothing was found, so that Tick cannot chase a target left from an earlier
    // visit.
    unit.Target = runAwayFromTarget;
}

void PersonFindEnemyTeamCharacterState::Tick() {
    // Checked before the flag, because a search can find both a standing enemy and a fallen one.
    if (thisUnit->Target) {
        stateMachine.SetState(PersonStates::MoveToTargetCharacter);
        return;
    }
    if (!allUnitsInYourTeam) {
        // Every enemy left is lying down: wander until one gets up.
        stateMachine.SetState(PersonStates::RunAwayFromEnemyWithBall);
        return;
    }
    // No other team has anyone: report the enemy's win once and stay.
    if (!gameData || gameData->BattleCompleted || gameData->EnemyTeamWinner) return;
    // Set before the switch to Result; the guard above then stops later frames from requesting it
    // again.
    gameData->EnemyTeamWinner = true;
    if (Vantor::Bootstrap* root = Vantor::Bootstrap::Instance())
        root->ChangeGameState(Vantor::GameStateID::Result);
}

void PersonFindEnemyTeamCharacterState::OnExit() {}

}  // namespace Arena
