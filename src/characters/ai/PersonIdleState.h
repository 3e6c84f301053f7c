#pragma once
// Idle: stands still until the battle starts, then looks for a ball.
#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class GameData;

class PersonIdleState : public IState<PersonStates> {
public:
    PersonIdleState(StateMachine<PersonStates>& machine, PersonStates key,
                    Platform::Animator* animator, GameData* game);

    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

private:
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> game;
};

}  // namespace Arena
