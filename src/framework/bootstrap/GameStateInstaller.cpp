/*
 * Turns the scene's state declarations into a state machine for the bootstrap. Process builds one
 * GameState per component, registers and subscribes them all, joins the shared ones and hands the
 * processor over last. Joining looks states up in the processor, so it cannot come before they are
 * all registered. A missing bootstrap, a state declared twice or a join with an undeclared state
 * ends the work with a StartupError.
 */
#include "framework/bootstrap/GameStateInstaller.h"

#include <map>

#include "framework/bootstrap/GameStateComponent.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

void GameStateInstaller::Process() {
    Bootstrap* bootstrap = Bootstrap::Instance();
    if (!bootstrap) throw StartupError("the GameStateInstaller found no Bootstrap");
    // The list is a copy, so moving it to the bootstrap below leaves the scene field intact. An
    // empty array is passed on as an empty launch list.
    std::vector<GameStateID> launch =
        useArray ? gameStatesOrder : std::vector<GameStateID>{firstGameState};

    std::vector<GameStateComponent*> components = GetScene().FindAll<GameStateComponent>();
    std::map<GameStateID, std::shared_ptr<GameState>> built;
    std::map<GameStateID, GameStateComponent*> declaredBy;
    for (GameStateComponent* component : components) {
        // emplace keeps the first entry when the key exists, so it->second is the earlier
        // component and the message can name both objects.
        auto [it, added] = declaredBy.emplace(component->ID(), component);
        if (!added)
            throw StartupError(fmt::format(
                "two GameStateComponents declare state <color=orange>{}</color> (on {} and {}); a "
                "scene has one component per state",
                EnumName(component->ID()), it->second->GetSceneObject().Path(),
                component->GetSceneObject().Path()));
        built.emplace(component->ID(), component->CreateState());
    }
    InitializeFSM(*bootstrap, components, built);
    HandleSharedStates(components);
    bootstrap->SetStates(fsm, std::move(launch));
}

void GameStateInstaller::InitializeFSM(
    Bootstrap& bootstrap, const std::vector<GameStateComponent*>& components,
    const std::map<GameStateID, std::shared_ptr<GameState>>& built) {
    fsm = std::make_shared<GameStateProcessor>();
    for (GameStateComponent* component : components) {
        const std::shared_ptr<GameState>& state = built.at(component->ID());
        fsm->AddState(component->ID(), state);
        SubscribeStateToEvents(bootstrap, *state);
    }
}

void GameStateInstaller::SubscribeStateToEvents(Bootstrap& bootstrap, GameState& state) {
    fsm->OnStateEnter.Subscribe(&state, &GameState::EnterState);
    fsm->OnStateExit.Subscribe(&state, &GameState::ExitState);
    bootstrap.GameStartEvent.Subscribe(&state, &GameState::GameStart);
    bootstrap.GameEndEvent.Subscribe(&state, &GameState::GameEnd);
}

void GameStateInstaller::HandleSharedStates(const std::vector<GameStateComponent*>& components) {
    auto lookUp = [this](GameStateID id, const GameStateComponent& joiner) {
        GameState* state = fsm->TryGetState(id);
        if (!state)
            throw StartupError(
                fmt::format("state <color=orange>{}</color> on {} joins state "
                            "<color=orange>{}</color>, which no "
                            "GameStateComponent declares",
                            EnumName(joiner.ID()), joiner.GetSceneObject().Path(), EnumName(id)));
        return state;
    };
    for (GameStateComponent* component : components) {
        // Filled lists are ignored while the flag is off.
        if (!component->UseAdditionalStates()) continue;
        std::vector<GameState*> beginning, end;
        for (GameStateID id : component->AdditionalStatesInTheBegining())
            beginning.push_back(lookUp(id, *component));
        for (GameStateID id : component->AdditionalStatesInTheEnd())
            end.push_back(lookUp(id, *component));
        // Only pointers to the named states go in, not the states joined to those. If Menu joins
        // Shop and Shop joins Settings, Menu runs Shop's systems but not those of Settings.
        fsm->GetState(component->ID()).JoinStates(beginning, end);
    }
}

// Has to be called before Process, which reads the list when it runs. It also puts firstGameState
// out of use, even for a single state.
void GameStateInstaller::SetLaunchStates(std::vector<GameStateID> states) {
    useArray = true;
    gameStatesOrder = std::move(states);
}

void GameStateInstaller::VisitFields(Platform::FieldVisitor& v) {
    v.Field("useArray", useArray);
    v.Field("firstGameState", firstGameState);
    v.Field("gameStatesOrder", gameStatesOrder);
}

PLATFORM_REGISTER_COMPONENT(GameStateInstaller)

}  // namespace Vantor
