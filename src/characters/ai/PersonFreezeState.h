#pragma once
// Freezing: no AI. The character the player steers sits in this state;
// player movement and throwing drive it.
#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class GameData;

class PersonFreezeState : public IState<PersonStates> {
public:
    PersonFreezeState(StateMachine<PersonStates>& machine, PersonStates key,
                      Platform::Animator* animator, GameData* game);

    void Tick() override;
    // Stands the character still and clears the player character's path.
    void OnEnter() override;
    void OnExit() override;

private:
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> game;
};

}  // namespace Arena
