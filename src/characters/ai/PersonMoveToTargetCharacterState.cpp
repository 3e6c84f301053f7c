/*
 * Chases unit.Target, which the enemy search chose, until a throw is due. OnEnter draws the delay,
 * Tick checks that the target is still valid, turns and walks towards it and counts the delay down
 * within ThrowRange, and OnExit halts the agent. An invalid target sends the character back to the
 * search.
 */
#include "characters/ai/PersonMoveToTargetCharacterState.h"

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/services/Random.h"

namespace Arena {

PersonMoveToTargetCharacterState::PersonMoveToTargetCharacterState(
    StateMachine<PersonStates>& machine, PersonStates key, GameData* gameData, UnitBase* thisUnit)
    : IState(machine, key), animator(thisUnit->Animator), gameData(gameData), thisUnit(thisUnit) {}

void PersonMoveToTargetCharacterState::OnEnter() {
    bool playersTeam =
        gameData && gameData->Player && gameData->Player->TeamID() == thisUnit->TeamID();
    // Zero lets the player's team throw on the first frame within range.
    delayShoot = playersTeam ? 0.0f : Platform::Random::Range(0.0f, MaxDelayShoot);
    if (animator) animator->SetFloat("Move", 1.0f);
}

void PersonMoveToTargetCharacterState::Tick() {
    UnitBase& unit = *thisUnit;
    UnitBase* target = unit.Target.Get();
    // A target hit by someone else on the way lies down and joins the
    // thrower's team, often this character's own: a ball passes through
    // both, so choose again instead of throwing it away.
    if (!target || target->Fallen || target->TeamID() == unit.TeamID()) {
        stateMachine.SetState(PersonStates::FindEnemyTeamCharacter);
        return;
    }
    glm::vec3 targetPosition = target->GetTransform().Position();
    Platform::NavMeshAgent* agent = unit.NavMeshAgent.Get();
    // Turning comes before the range check, so the character already faces the target on the frame
    // it switches to the throw.
    if (agent) agent->GetTransform().LookAt(targetPosition);
    if (glm::distance(unit.GetTransform().Position(), targetPosition) < ThrowRange) {
        // The delay runs only within range and is not reset outside it: of 1.0 second, 0.4 spent
        // in range leaves 0.6 for the next approach.
        delayShoot -= unit.GetScene().GetTime().deltaTime;
        if (delayShoot <= 0.0f) {
            stateMachine.SetState(PersonStates::ShootBallToTarget);
            return;
        }
    }
    // Sent again each frame because the target may move; the approach also continues while the
    // delay runs.
    if (agent) agent->SetDestination(targetPosition);
}

void PersonMoveToTargetCharacterState::OnExit() {
    if (Platform::NavMeshAgent* agent = thisUnit->NavMeshAgent.Get())
        agent->SetDestination(agent->GetTransform().Position());
}

}  // namespace Arena
