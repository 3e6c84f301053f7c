#include "characters/ai/PersonMoveToTargetBallState.h"

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Transform.h"

namespace Arena {

PersonMoveToTargetBallState::PersonMoveToTargetBallState(StateMachine<PersonStates>& machine,
                                                         PersonStates key, GameData* gameData,
                                                         UnitBase* thisUnit)
    : IState(machine, key), animator(thisUnit->Animator), gameData(gameData), thisUnit(thisUnit) {}

void PersonMoveToTargetBallState::OnEnter() {
    if (animator) animator->SetFloat("Move", 1.0f);
}

void PersonMoveToTargetBallState::Tick() {
    UnitBase& unit = *thisUnit;
    Platform::NavMeshAgent* agent = unit.NavMeshAgent.Get();
    if (!agent || !agent->IsActiveAndEnabled() || !unit.FreeBall) {
        unit.FreeBall.Reset();
        stateMachine.SetState(PersonStates::FindFreeBall);
        return;
    }
    if (unit.BallInHand) stateMachine.SetState(PersonStates::FindEnemyTeamCharacter);
}

void PersonMoveToTargetBallState::OnExit() {
    if (Platform::NavMeshAgent* agent = thisUnit->NavMeshAgent.Get())
        agent->SetDestination(agent->GetTransform().Position());
}

}  // namespace Arena
