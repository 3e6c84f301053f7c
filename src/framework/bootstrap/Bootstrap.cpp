#include "framework/bootstrap/Bootstrap.h"

#include <algorithm>

#include "framework/bootstrap/IInstaller.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

void Bootstrap::VisitFields(Platform::FieldVisitor& v) {
    v.Field("config", configAsset);
}

void Bootstrap::OnStart() {
    try {
        if (!configAsset)
            throw StartupError(
                "the Bootstrap has no config; set \"config\": {\"asset\": \"Config/GameConfig\"}");
        // 1. The configuration and this match's data go first in line.
        ItemsToInject.emplace_back(configAsset);
        gameData = std::make_unique<Arena::GameData>();
        ItemsToInject.emplace_back(gameData.get());
        // 2-3.
        RegisterSystems();
        ProcessInstallers();
        // 4. The objects of exactly these classes, as the installers queued them.
        for (const auto& item : ItemsToInject) {
            Platform::Object* object = item.Get();
            if (!object) continue;
            if (!playerData && typeid(*object) == typeid(Arena::PlayerData))
                playerData =
                    Platform::Ref<Arena::PlayerData>(static_cast<Arena::PlayerData*>(object));
        }
        if (!playerData)
            throw StartupError(
                "no PlayerData to inject; every game scene needs a PlayerDataInstaller");
        // 5-6. Injection, then OnGameStart of every system before any OnInit.
        GamePreStartEvent.Raise();
        GameStartEvent.Raise();
        started = true;
    } catch (const StartupError& error) {
        Platform::Log::Error("framework", "[{}] the scene cannot start: {}", GetScene().Name(),
                             error.what());
        return;
    }
    // 7.
    LaunchStates();
}

void Bootstrap::RegisterSystems() {
    // A state takes the first system of each object only; a second one would
    // silently never run.
    std::map<const Platform::SceneObject*, GameSystem*> byObject;
    for (GameSystem* system : GetScene().FindAll<GameSystem>()) {
        auto [first, alone] = byObject.emplace(&system->GetSceneObject(), system);
        if (!alone)
            throw StartupError(
                fmt::format("{} carries two game systems, <color=orange>{}</color> and "
                            "<color=orange>{}</color>; a game state calls only the first: put each "
                            "system on an object of its own",
                            system->GetSceneObject().Path(), Platform::TypeNameOf(*first->second),
                            Platform::TypeNameOf(*system)));
    }
    for (GameSystem* system : GetScene().FindAll<GameSystem>()) {
        std::type_index type = typeid(*system);
        auto [it, added] = systems.emplace(type, Platform::Ref<GameSystem>(system));
        if (!added)
            throw StartupError(
                fmt::format("two game systems of class <color=orange>{}</color> (on {} and {}); a "
                            "scene has one "
                            "system per class",
                            Platform::TypeNameOf(*system), it->second->GetSceneObject().Path(),
                            system->GetSceneObject().Path()));
        systemOrder.push_back(type);
    }
}

void Bootstrap::ProcessInstallers() {
    std::vector<Installer*> installers = GetScene().FindAll<Installer>();
    std::stable_sort(
        installers.begin(), installers.end(),
        [](const Installer* a, const Installer* b) { return a->Order() < b->Order(); });
    for (Installer* installer : installers) installer->Process();
}

void Bootstrap::LaunchStates() {
    for (GameStateID id : launchStates) ChangeGameState(id);
}

void Bootstrap::SetStates(std::shared_ptr<GameStateProcessor> processor,
                          std::vector<GameStateID> launch) {
    fsm = std::move(processor);
    launchStates = std::move(launch);
}

std::vector<GameSystem*> Bootstrap::Systems() const {
    std::vector<GameSystem*> all;
    for (const auto& type : systemOrder)
        if (GameSystem* system = systems.at(type).Get()) all.push_back(system);
    return all;
}

void Bootstrap::ChangeGameState(GameStateID id) {
    if (!fsm) {
        Platform::Log::Error("framework",
                             "cannot change to state <color=orange>{}</color>: the scene has no "
                             "game states (is the GameStateInstaller missing?)",
                             EnumName(id));
        return;
    }
    // One line per change, read by tests and checks; printed before the
    // hooks run so a nested change from inside an entry follows its cause.
    if (fsm->TryGetState(id)) {
        const Platform::Time& time = GetScene().GetTime();
        // The names are not copied: a change in the middle of a battle (the
        // player's character passing to a team mate) allocates nothing.
        Platform::NumberText fromSpare, toSpare;
        Platform::Log::Info("framework", "state: {} -> {} (frame {}, time {:.3f} s)",
                            fsm->CurrentState()
                                ? Platform::NameOrNumber(fsm->CurrentStateKey(), fromSpare)
                                : "none",
                            Platform::NameOrNumber(id, toSpare), time.frameCount, time.time);
    }
    // 1. Screens close; the state being left is remembered.
    if (currentState) {
        StateExitEvent.Raise(currentState->ID());
        lastState = currentState;
    }
    // 2. Exit hooks of the old state, OnInit and enter hooks of the new one.
    try {
        fsm->ChangeState(id);
    } catch (const std::out_of_range&) {
        Platform::Log::Error(
            "framework",
            "cannot change to state <color=orange>{}</color>: no GameStateComponent of "
            "the scene declares it",
            EnumName(id));
        return;
    }
    // 3. Screens of the new state open.
    StateEnterEvent.Raise(id);
    // 4. Only now does the current state switch: the enter hooks above still
    // see the state being left. After a nested change from inside an entry
    // this is the nested target.
    currentState = fsm->CurrentState();
}

void Bootstrap::SaveGame() {
    SaveEvent.Raise();
}

void Bootstrap::GameRestart(int sceneIndex) {
    // OnGameEnd hooks may still change the progress before it is written.
    GameEndEvent.Raise();
    SaveEvent.Raise();
    GetScene().LoadScene(sceneIndex);
}

std::optional<GameStateID> Bootstrap::GetCurrentGamestateID() const {
    if (!currentState) return std::nullopt;
    return currentState->ID();
}

std::optional<GameStateID> Bootstrap::GetLastGamestateID() const {
    if (!lastState) return std::nullopt;
    return lastState->ID();
}

void Bootstrap::Update() {
    if (currentState) currentState->Update();
}

void Bootstrap::LateUpdate() {
    if (currentState) currentState->LateUpdate();
}

void Bootstrap::FixedUpdate() {
    if (currentState) currentState->FixedUpdate();
}

PLATFORM_REGISTER_COMPONENT(Bootstrap)

}  // namespace Vantor
