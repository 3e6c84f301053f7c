/*
 * Builds and drives the brain of one character. The base class calls GetComponents, Init and
 * LoadStates on the first enable, and SetInitialState on every enable. GetComponents must come
 * before LoadStates, because the states are given the match data and config it fetches. From then
 * on the states switch the machine themselves, and EnableStateMachine lets outside code force a
 * switch.
 */
#include "characters/UnitStateMachine.h"

#include <memory>

#include "characters/UnitBase.h"
#include "characters/ai/PersonFindEnemyTeamCharacterState.h"
#include "characters/ai/PersonFindFreeBallState.h"
#include "characters/ai/PersonFreezeState.h"
#include "characters/ai/PersonIdleState.h"
#include "characters/ai/PersonMoveToTargetBallState.h"
#include "characters/ai/PersonMoveToTargetCharacterState.h"
#include "characters/ai/PersonRagdollFallingState.h"
#include "characters/ai/PersonRunAwayState.h"
#include "characters/ai/PersonShootBallToTargetState.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(UnitStateMachine)

void UnitStateMachine::VisitFields(Platform::FieldVisitor& v) {
    v.Field("UnitBase", unitBase);
    v.Field("PersonStates", personStates);
    StateMachineObject::VisitFields(v);
}

void UnitStateMachine::EnableStateMachine(bool isActive, Arena::PersonStates states) {
    // Inactive means Freezing, whatever key is passed. Enabling with the key that is already
    // current exits that state and enters it afresh.
    GetStateMachine().SetState(isActive ? states : PersonStates::Freezing);
}

std::optional<Arena::PersonStates> UnitStateMachine::CurrentStateKey() const {
    const IState<Arena::PersonStates>* current = GetStateMachine().CurrentState();
    // Empty until the first successful switch, for example before the first enable or when
    // LoadStates built no states.
    if (!current) return std::nullopt;
    return current->StateType();
}

void UnitStateMachine::SetInitialState() {
    // Relies on LoadStates having registered personStates; on a first enable a refused key leaves
    // no state current, and Update then ticks nothing.
    GetStateMachine().SetState(personStates);
}

void UnitStateMachine::GetComponents() {
    Vantor::Bootstrap* root = Vantor::Bootstrap::Instance();
    // No root at all leaves both null without an error; only a root that lacks match data is
    // reported below.
    gameData = root ? root->GameData() : nullptr;
    gameConfig = root ? root->config() : nullptr;
    // The states keep what they are given now; a character enabled before
    // the root made this match's data would stand idle all match.
    if (root && !gameData)
        Platform::Log::Error(
            "characters",
            "[{}] UnitStateMachine enabled before the Bootstrap started: the character has "
            "no match data and stays idle; enable it once the match is loading",
            GetSceneObject().Path());
}

void UnitStateMachine::Init() {}

void UnitStateMachine::LoadStates() {
    Arena::UnitBase* unit = unitBase.Get();
    if (!unit) {
        // Without its character no state can work; the machine stays empty
        // and every switch is refused with an error naming the key.
        Platform::Log::Error("characters",
                             "[{}] UnitStateMachine.UnitBase is not set on the character template",
                             GetSceneObject().Path());
        // The base still marks the states as built, so a later enable does not come back here.
        return;
    }
    auto& machine = GetStateMachine();
    Platform::Animator* animator = unit->Animator.Get();
    GameData* game = gameData.Get();
    using S = Arena::PersonStates;
    // The key passed as second argument is the one AddState files the state under, so a key used
    // twice would lose the later state. The nine calls cover the nine PersonStates values; a value
    // added to the enum needs a call here before SetState accepts it.
    machine.AddState(std::make_unique<PersonIdleState>(machine, S::Idle, animator, game));
    machine.AddState(std::make_unique<PersonFreezeState>(machine, S::Freezing, animator, game));
    machine.AddState(std::make_unique<PersonFindFreeBallState>(machine, S::FindFreeBall, game, unit,
                                                               gameConfig));
    machine.AddState(
        std::make_unique<PersonMoveToTargetBallState>(machine, S::MoveToTargetBall, game, unit));
    machine.AddState(std::make_unique<PersonFindEnemyTeamCharacterState>(
        machine, S::FindEnemyTeamCharacter, game, unit));
    machine.AddState(std::make_unique<PersonMoveToTargetCharacterState>(
        machine, S::MoveToTargetCharacter, game, unit));
    machine.AddState(std::make_unique<PersonShootBallToTargetState>(machine, S::ShootBallToTarget,
                                                                    animator, game, unit));
    machine.AddState(
        std::make_unique<PersonRunAwayState>(machine, S::RunAwayFromEnemyWithBall, game, unit));
    machine.AddState(std::make_unique<PersonRagdollFallingState>(machine, S::Fallen, unit, game));
}

}  // namespace Arena
