#pragma once
// MoveToTargetCharacter: walks at the Target, facing it, and throws once it
// is within range and a short random delay has run down (none for the
// player's team).
#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class UnitBase;
class GameData;

class PersonMoveToTargetCharacterState : public IState<PersonStates> {
public:
    static constexpr float ThrowRange = 10.0f;    // world units
    static constexpr float MaxDelayShoot = 1.5f;  // seconds, for teams other than the player's

    PersonMoveToTargetCharacterState(StateMachine<PersonStates>& machine, PersonStates key,
                                     GameData* gameData, UnitBase* thisUnit);

    void Tick() override;
    void OnEnter() override;
    // Stops the walk where the character is.
    void OnExit() override;

    float DelayShoot() const { return delayShoot; }

private:
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> gameData;
    Platform::Ref<UnitBase> thisUnit;
    float delayShoot = 0.0f;
};

}  // namespace Arena
