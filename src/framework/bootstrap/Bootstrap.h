#pragma once
// Bootstrap: the spine of every game scene, one per scene, reached as
// Bootstrap::Instance().
//
// Start-up (when it starts; the UIManager has started before it and has put
// every screen into ItemsToInject):
//   1. queue `config` and a fresh GameData for injection;
//   2. register every game system of the scene by class;
//   3. run the installers in ascending Order (stable): game states (1),
//      progress (2), injection (100), camera fit (1000);
//   4. pick up the GameData and PlayerData to expose;
//   5. GamePreStartEvent (injection), 6. GameStartEvent (every OnGameStart),
//   7. enter the launch states in order.
// A scene that cannot start (two systems of one class, two states with one
// id, no progress installer) logs one error naming the fault and stays
// inert: no state is entered.
//
// Then, every frame, after every frame and every physics step it forwards to
// the current state. ChangeGameState moves between states; SaveGame writes
// the progress; GameRestart ends the match and reloads a scene.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/FSMProcessor.h"
#include "framework/bootstrap/GameState.h"
#include "framework/bootstrap/GameStateID.h"
#include "framework/bootstrap/GameSystem.h"
#include "framework/tools/Singleton.h"
#include "platform/core/Ref.h"
#include "platform/services/Event.h"

namespace Vantor {

using GameStateProcessor = FSMProcessor<GameStateID, GameState>;

class Bootstrap : public Tools::Singleton<Bootstrap> {
public:
    // Starts after the UIManager (-1000) and before ordinary components.
    static constexpr int ExecutionOrder = -900;

    Platform::Event<> GamePreStartEvent;
    Platform::Event<> GameStartEvent;
    Platform::Event<> GameEndEvent;
    Platform::Event<> SaveEvent;
    Platform::Event<GameStateID> StateEnterEvent;
    Platform::Event<GameStateID> StateExitEvent;

    // Shared objects injected into every game system, in order: the screens,
    // the configuration, the GameData, the PlayerData.
    std::vector<Platform::Ref<Platform::Object>> ItemsToInject;

    // Leaves the current state and enters `id`. The exit notifications, the
    // old state's OnStateExit, the new state's OnInit (first entry) and
    // OnStateEnter, then StateEnterEvent run before it returns; a hook may
    // change state again from inside, which runs to completion first. A state
    // the scene does not declare logs an error and leaves the current state.
    void ChangeGameState(GameStateID id);
    // Raises SaveEvent: the progress is written.
    void SaveGame();
    // Ends the match: GameEndEvent (every OnGameEnd), SaveEvent, then the
    // scene with build index `sceneIndex` replaces this one at the end of the
    // frame.
    void GameRestart(int sceneIndex);

    // The registered system of exactly class T; throws std::out_of_range when
    // the scene has none.
    template <class T>
    T& GetSystem() const {
        T* system = TryGetSystem<T>();
        if (!system)
            throw std::out_of_range("Bootstrap::GetSystem: no game system of class " +
                                    Platform::TypeNameOf(typeid(T)) + " in the scene");
        return *system;
    }
    template <class T>
    T* TryGetSystem() const {
        auto it = systems.find(typeid(T));
        return it == systems.end() ? nullptr : static_cast<T*>(it->second.Get());
    }

    // The state entered last and the one before it; none until the first
    // (second) change.
    std::optional<GameStateID> GetCurrentGamestateID() const;
    std::optional<GameStateID> GetLastGamestateID() const;
    GameState* CurrentState() const { return currentState; }

    Arena::GameConfig* config() const { return configAsset; }
    // For scenes built in code; scene files set "config".
    void SetConfig(Arena::GameConfig* value) { configAsset = value; }
    Arena::PlayerData* PlayerData() const { return playerData.Get(); }
    Arena::GameData* GameData() const { return gameData.get(); }

    // Handed over by the GameStateInstaller.
    void SetStates(std::shared_ptr<GameStateProcessor> processor, std::vector<GameStateID> launch);
    GameStateProcessor* Fsm() const { return fsm.get(); }
    // Every registered system, by class.
    std::vector<GameSystem*> Systems() const;

    // Whether start-up ran to the end.
    bool Started() const { return started; }

    void OnStart() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void VisitFields(Platform::FieldVisitor& v) override;

private:
    void RegisterSystems();
    void ProcessInstallers();
    // ChangeGameState for each launch state, in order.
    void LaunchStates();

    Arena::GameConfig* configAsset = nullptr;
    Platform::Ref<Arena::PlayerData> playerData;
    std::unique_ptr<Arena::GameData> gameData;
    std::vector<GameStateID> launchStates;
    std::map<std::type_index, Platform::Ref<GameSystem>> systems;
    std::vector<std::type_index> systemOrder;
    std::shared_ptr<GameStateProcessor> fsm;
    GameState* currentState = nullptr;
    GameState* lastState = nullptr;
    bool started = false;
};

// Why a scene could not start; caught by the bootstrap and logged.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Vantor
