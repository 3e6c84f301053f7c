#include "characters/ai/PersonIdleState.h"

#include "characters/StateMachine.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Transform.h"

namespace Arena {

PersonIdleState::PersonIdleState(StateMachine<PersonStates>& machine, PersonStates key,
                                 Platform::Animator* animator, GameData* game)
    : IState(machine, key), animator(animator), game(game) {}

void PersonIdleState::OnEnter() {
    if (animator) animator->SetFloat("Move", 0.0f);
}

void PersonIdleState::Tick() {
    // Without match data (a scene with no framework root) the battle never
    // starts.
    if (game && game->StartToBattle) stateMachine.SetState(PersonStates::FindFreeBall);
}

void PersonIdleState::OnExit() {}

}  // namespace Arena
