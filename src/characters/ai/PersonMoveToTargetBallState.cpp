#include "characters/ai/PersonMoveToTargetBallState.h"

#include "balls/BallBase.h"
#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneObject.h"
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
    BallBase* ball = unit.FreeBall.Get();
    if (!agent || !agent->IsActiveAndEnabled() || !ball || IsTakenFrom(*ball, unit)) {
        unit.FreeBall.Reset();
        stateMachine.SetState(PersonStates::FindFreeBall);
        return;
    }
    agent->SetDestination(ball->GetTransform().Position());
    // Any ball of the team will do: the pick-up may have been another one
    // met on the way.
    if (unit.BallInHand) stateMachine.SetState(PersonStates::FindEnemyTeamCharacter);
}

bool PersonMoveToTargetBallState::IsTakenFrom(const BallBase& ball, const UnitBase& unit) {
    if (const UnitBase* holder = ball.CurrentUnit.Get();
        holder && &holder->GetTransform() != &unit.GetTransform())
        return true;
    // Balls are pooled, not destroyed: a ball cleared from a spawner goes
    // back to the pool (inactive) and may be laid again for another team.
    // Walking on to it would end at a ball that can never be picked up.
    if (!ball.GetSceneObject().ActiveInHierarchy()) return true;
    return !ball.CurrentUnit && ball.TeamID() != unit.TeamID();
}

void PersonMoveToTargetBallState::OnExit() {
    if (Platform::NavMeshAgent* agent = thisUnit->NavMeshAgent.Get())
        agent->SetDestination(agent->GetTransform().Position());
}

}  // namespace Arena
