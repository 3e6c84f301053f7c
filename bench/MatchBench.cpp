// A seeded headless match frame: the game scene with the autopilot in the
// player's place, as `arena --headless` plays it, on the level with 30
// characters (Level 8, the tutorial done), measured once the battle is on.
// The progress lives in a temporary preference file, removed afterwards. Reports the time of a
// frame, how many times real time that is (a frame stands for 1/60 s of play), the characters on
// the field and the heap allocations of a frame (operator new and Bullet's
// and Detour's allocators).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "AllocationCounter.h"
#include "LibraryAllocations.h"
#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "characters/UnitBase.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"

namespace {

using namespace Platform;

using BenchAllocations::AllAllocations;

constexpr float FrameTime = 1.0f / 60.0f;

// A fresh folder for the preference file, gone with the object.
struct TempPrefs {
    std::filesystem::path dir;
    TempPrefs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "arena-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("MatchBench: no temporary folder");
        dir = pattern;
        Preferences::Open(dir / "prefs.json");
        Arena::PlayerData data;
        data.TutorialCompleted = true;
        data.LevelIndex = 7;  // Level 8: four teams, 30 characters
        Vantor::PlayerDataInstaller::Save(data);
    }
    ~TempPrefs() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

struct HeadlessMatch {
    TempPrefs prefs;
    SceneList scenes{Arena::App::GameSceneList()};
    Arena::App::Autopilot autopilot;

    HeadlessMatch() {
        Random::Seed(Random::DefaultSeed);
        scenes.Load(0);
        Input::Reset();
    }
    void Frame() {
        Input::BeginFrame();
        if (Scene* scene = scenes.Current()) autopilot.Step(*scene);
        scenes.Frame(FrameTime);
    }
    int Characters() const {
        Scene* scene = scenes.Current();
        return scene ? static_cast<int>(scene->FindAll<Arena::UnitBase>().size()) : 0;
    }
};

void BM_HeadlessMatchFrame(benchmark::State& state) {
    HeadlessMatch match;
    // Through the lobby and the countdown into the battle, then a few seconds
    // of it so that balls fly and paint lands.
    int characters = 0;
    for (int frame = 0; frame < 60 * 60 && characters == 0; ++frame) {
        match.Frame();
        if (frame % 30 == 0) characters = match.Characters();
    }
    for (int frame = 0; frame < 5 * 60; ++frame) match.Frame();
    characters = match.Characters();
    long long before = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        match.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(AllAllocations() - before) / static_cast<double>(frames));
    state.counters["characters"] = characters;
    // Seconds of play per second of work.
    state.counters["x_real_time"] =
        benchmark::Counter(FrameTime, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    BenchAllocations::CountLibraryAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
