#pragma once
// The seeded battle of 30 characters (Level 8, the tutorial done) as
// `arena --headless` plays it, the autopilot in the player's place, for
// benchmarks that look inside one: a fresh preference file in a temporary
// folder (removed with the object), the game's scenes, and a frame at 1/60 s.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"

namespace BenchBattle {

inline constexpr float FrameTime = 1.0f / 60.0f;
// Frames of lobby and countdown allowed before the battle must be on, and
// frames played into it before a benchmark looks (the first balls are thrown).
inline constexpr int MaxFramesToBattle = 60 * 60;
inline constexpr int BattleWarmUpFrames = 60;

struct TempPrefs {
    std::filesystem::path dir;
    TempPrefs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arena-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("bench: no temporary folder");
        dir = pattern;
        Platform::Preferences::Open(dir / "prefs.json");
        Arena::PlayerData data;
        data.TutorialCompleted = true;
        data.LevelIndex = 7;  // Level 8: four teams, 30 characters
        Vantor::PlayerDataInstaller::Save(data);
    }
    ~TempPrefs() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TempPrefs(const TempPrefs&) = delete;
    TempPrefs& operator=(const TempPrefs&) = delete;
};

struct SeededBattle {
    TempPrefs prefs;
    // As `arena --headless` plays: nothing is drawn.
    Platform::EffectsUndrawn undrawn;
    Platform::SceneList scenes{Arena::App::GameSceneList()};
    Arena::App::Autopilot autopilot;

    SeededBattle() {
        Platform::Random::Seed(Platform::Random::DefaultSeed);
        scenes.Load(0);
        Platform::Input::Reset();
    }
    void Frame() {
        Platform::Input::BeginFrame();
        if (Platform::Scene* scene = scenes.Current()) autopilot.Step(*scene);
        scenes.Frame(FrameTime);
    }
    bool InBattle() const {
        Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
        Arena::GameData* game = bootstrap ? bootstrap->GameData() : nullptr;
        return game && game->StartToBattle && !game->BattleCompleted;
    }
    // Through the lobby and the countdown, then a second into the battle.
    bool ReachBattle() {
        for (int frame = 0; frame < MaxFramesToBattle && !InBattle(); ++frame) Frame();
        for (int frame = 0; frame < BattleWarmUpFrames && InBattle(); ++frame) Frame();
        return InBattle();
    }
};

}  // namespace BenchBattle
