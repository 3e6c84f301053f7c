#include "characters/ai/PersonFreezeState.h"

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Transform.h"

namespace Arena {

PersonFreezeState::PersonFreezeState(StateMachine<PersonStates>& machine, PersonStates key,
                                     Platform::Animator* animator, GameData* game)
    : IState(machine, key), animator(animator), game(game) {}

void PersonFreezeState::OnEnter() {
    if (animator) animator->SetFloat("Move", 0.0f);
    // Only the character the player steers freezes, and it is GameData.Player
    // by then: whatever the AI had it walking to is dropped, and player
    // movement takes over.
    if (!game || !game->Player) return;
    if (Platform::NavMeshAgent* agent = game->Player->NavMeshAgent.Get()) agent->ResetPath();
}

void PersonFreezeState::Tick() {}

void PersonFreezeState::OnExit() {}

}  // namespace Arena
