#pragma once
// A scene built in code with a bootstrap, its installers and recording game
// systems, for the framework's and the game's tests. Every hook a Recorder
// receives, and every state notification, goes into one journal in call
// order. Only test binaries that link the framework include it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/GameConfig.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/CameraInstaller.h"
#include "framework/bootstrap/GameStateComponent.h"
#include "framework/bootstrap/GameStateInstaller.h"
#include "framework/bootstrap/GameSystemWithScreen.h"
#include "framework/bootstrap/InjectionsInstaller.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/services/Preferences.h"
#include "support/TestSupport.h"

namespace VantorTest {

using Vantor::GameStateID;

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Overrides all nine hooks; N makes a distinct class (one system per class
// in a scene). `onHook` lets a test act from inside a hook.
template <int N>
class Recorder : public Vantor::GameSystem {
public:
    std::string name = "S" + std::to_string(N);
    std::function<void(const std::string& hook)> onHook;

    void OnGameStart() override { Note("OnGameStart"); }
    void OnStateEnter() override { Note("OnStateEnter"); }
    void OnInit() override { Note("OnInit"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void OnLateUpdate() override { Note("OnLateUpdate"); }
    void OnFixedUpdate() override { Note("OnFixedUpdate"); }
    void OnCustomTick() override { Note("OnCustomTick"); }
    void OnStateExit() override { Note("OnStateExit"); }
    void OnGameEnd() override { Note("OnGameEnd"); }

    Arena::PlayerData* Player() const { return player.Get(); }
    Arena::GameConfig* Config() const { return config; }
    Arena::GameData* Game() const { return game.Get(); }

private:
    void Note(const std::string& hook) {
        Journal().push_back(name + "." + hook);
        if (onHook) onHook(hook);
    }
};

// Registers the hook masks of the recorders a test binary uses.
inline bool RegisterRecorders() {
    static bool done = [] {
        Vantor::GameSystemHooks::Register<Recorder<1>>();
        Vantor::GameSystemHooks::Register<Recorder<2>>();
        Vantor::GameSystemHooks::Register<Recorder<3>>();
        Vantor::GameSystemHooks::Register<Recorder<4>>();
        Vantor::GameSystemHooks::Register<Recorder<5>>();
        Vantor::GameSystemHooks::Register<Recorder<6>>();
        return true;
    }();
    return done;
}

// Errors logged while it lives, as `errors` (their text, without the
// module): the log capture of TestSupport under the name the framework's
// tests use.
using ErrorCapture = TestSupport::ErrorCapture;

inline std::filesystem::path FreshPrefsFile() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("vantor-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "prefs.json";
}

// The scene: "UI" (UIManager), "Bootstrap" (bootstrap + four installers),
// then whatever the test adds. Build everything, then Start().
class FrameworkScene : public ::testing::Test {
protected:
    static constexpr float FrameTime = 1.0f / 60.0f;

    void SetUp() override {
        RegisterRecorders();
        Journal().clear();
        Platform::Preferences::Open(FreshPrefsFile());
        config.CountLevelsInGameLoop = 10;
        ui = &scene.CreateObject("UI");
        ui->AddComponent<Vantor::UIManager>();
        Platform::SceneObject& bootObject = scene.CreateObject("Bootstrap");
        bootstrap = &bootObject.AddComponent<Vantor::Bootstrap>();
        bootstrap->SetConfig(&config);
        stateInstaller = &bootObject.AddComponent<Vantor::GameStateInstaller>();
        stateInstaller->SetLaunchStates({GameStateID::Menu});
        bootObject.AddComponent<Vantor::PlayerDataInstaller>();
        injections = &bootObject.AddComponent<Vantor::InjectionsInstaller>();
        camera = &bootObject.AddComponent<Vantor::CameraInstaller>();
        states = &scene.CreateObject("States");
    }

    // A state object under `parent` (the "States" root by default).
    Platform::SceneObject& AddState(GameStateID id, Platform::SceneObject* parent = nullptr,
                                    std::vector<GameStateID> beginning = {},
                                    std::vector<GameStateID> end = {}) {
        Platform::SceneObject& object =
            scene.CreateObject(Vantor::EnumName(id), &(parent ? parent : states)->GetTransform());
        object.AddComponent<Vantor::GameStateComponent>().Set(id, std::move(beginning),
                                                              std::move(end));
        return object;
    }

    template <class T>
    T& AddSystem(Platform::SceneObject& parent, const std::string& objectName = "System") {
        Platform::SceneObject& object = scene.CreateObject(objectName, &parent.GetTransform());
        return object.AddComponent<T>();
    }

    // The start frame: every OnStart, then the first Update.
    void Start() { scene.Frame(FrameTime); }
    void Frame() { scene.Frame(FrameTime); }

    // The journal without the per-frame hooks, which would drown the order
    // of everything else.
    static std::vector<std::string> NonFrameEntries() {
        std::vector<std::string> kept;
        for (const auto& e : Journal())
            if (e.find("Update") == std::string::npos) kept.push_back(e);
        return kept;
    }
    // The journal entries containing `text`.
    static std::vector<std::string> EntriesWith(const std::string& text) {
        std::vector<std::string> kept;
        for (const auto& e : Journal())
            if (e.find(text) != std::string::npos) kept.push_back(e);
        return kept;
    }

    Platform::Scene scene{"Test"};
    Arena::GameConfig config;
    Platform::SceneObject* ui = nullptr;
    Platform::SceneObject* states = nullptr;
    Vantor::Bootstrap* bootstrap = nullptr;
    Vantor::GameStateInstaller* stateInstaller = nullptr;
    Vantor::InjectionsInstaller* injections = nullptr;
    Vantor::CameraInstaller* camera = nullptr;
};

// Records the bootstrap's state notifications into the journal.
inline void RecordStateEvents(Vantor::Bootstrap& bootstrap) {
    bootstrap.StateExitEvent.Subscribe([](GameStateID id) {
        Journal().push_back("StateExitEvent(" + Vantor::EnumName(id) + ")");
    });
    bootstrap.StateEnterEvent.Subscribe([](GameStateID id) {
        Journal().push_back("StateEnterEvent(" + Vantor::EnumName(id) + ")");
    });
}

}  // namespace VantorTest
