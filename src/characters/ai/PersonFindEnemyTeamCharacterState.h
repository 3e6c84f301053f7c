#pragma once
// FindEnemyTeamCharacter: on entry, targets the nearest standing character
// of another team. On its frames it closes in on a target, wanders when the
// only enemies left are lying down, and, when no other team has anyone left,
// reports the enemy's win once and stays.
#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class UnitBase;
class GameData;

class PersonFindEnemyTeamCharacterState : public IState<PersonStates> {
public:
    PersonFindEnemyTeamCharacterState(StateMachine<PersonStates>& machine, PersonStates key,
                                      GameData* gameData, UnitBase* thisUnit);

    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

private:
    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> gameData;
    Platform::Ref<UnitBase> thisUnit;
    // The nearest standing character of another team found on entry.
    Platform::Ref<UnitBase> runAwayFromTarget;
    // True when the entry's search saw no fallen character of another team.
    bool allUnitsInYourTeam = true;
};

}  // namespace Arena
