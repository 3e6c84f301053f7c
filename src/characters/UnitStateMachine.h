#pragma once
// UnitStateMachine: the brain of one character. It builds the nine
// character states the first time it is enabled, enters the initial state
// authored on the character template (computer characters Idle, the
// player's scene character Freezing) every time it is enabled, and ticks
// the current state every frame.
//
// Other code switches a character only through EnableStateMachine; the
// machine itself stays private to this class.
#include <optional>

#include "characters/PersonStates.h"
#include "characters/StateMachineObject.h"
#include "platform/core/Ref.h"

namespace Arena {

class UnitBase;
class GameData;
class GameConfig;

class UnitStateMachine : public StateMachineObject<PersonStates> {
public:
    // The character this machine drives; set on the character template.
    Arena::UnitBase* UnitBase() const { return unitBase.Get(); }
    // The initial state; set on the character template.
    Arena::PersonStates PersonStates() const { return personStates; }

    // With `isActive`, switches to `personStates` (re-entering it when it
    // is already current); otherwise switches to Freezing whatever
    // `personStates` says. The component's own enabled flag is not touched.
    // Before the component was first enabled no state exists: the switch is
    // refused with an error.
    void EnableStateMachine(bool isActive, Arena::PersonStates personStates);

    // The key of the current state, or none before the first enable.
    std::optional<Arena::PersonStates> CurrentStateKey() const;

    void VisitFields(Platform::FieldVisitor& v) override;

protected:
    void SetInitialState() override;
    // The shared match data and configuration, from the framework's root
    // object. A scene without one (a gallery, a test) has no match: the
    // states then stand still. A root that has not started yet has no match
    // data either, which is reported as an error.
    void GetComponents() override;
    void Init() override;
    // The nine states, in the order Idle, Freezing, FindFreeBall,
    // MoveToTargetBall, FindEnemyTeamCharacter, MoveToTargetCharacter,
    // ShootBallToTarget, RunAwayFromEnemyWithBall, Fallen.
    void LoadStates() override;

private:
    Platform::Ref<Arena::UnitBase> unitBase;
    Arena::PersonStates personStates = Arena::PersonStates::Idle;
    Platform::Ref<GameData> gameData;
    GameConfig* gameConfig = nullptr;
};

}  // namespace Arena
