// A seeded headless match frame: the game scene with the autopilot in the
// player's place, as `arena --headless` plays it, on the level with 30
// characters (Level 8, the tutorial done), measured while the battle is on:
//   - HeadlessMatchFrame: one frame of the match, from a second into the
//     battle to its end; when the battle is decided the match starts again
//     from a fresh scene load (outside the measured time and allocations).
//     Reports the time of a frame, how many times real time that is (a frame
//     stands for 1/60 s of play), the characters, bodies and agents on the
//     field and the heap allocations of a battle frame (operator new and
//     Bullet's and Detour's allocators), and apart from them those of the
//     frame that decides the battle and enters the result;
//   - BareMatchFrame: the bare Bullet step and DetourCrowd update of as many
//     bodies and agents on the benchmark arena (BareArena.h): a kinematic
//     capsule per agent, a kinematic body following each character for each
//     of its other moving bodies (bones), and the battle's other bodies as
//     kinematic triggers on their circles.
// The summary after the table gives the match frame over the bare one.
// The progress lives in a temporary preference file, removed afterwards.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AllocationCounter.h"
#include "BareArena.h"
#include "LibraryAllocations.h"
#include "RatioReporter.h"
#include "SeededBattle.h"
#include "characters/UnitBase.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

using BenchAllocations::AllAllocations;

using BenchBattle::FrameTime;

// What the battle puts in the physics world and the crowd.
struct Census {
    int characters = 0;
    int agents = 0;
    int bodies = 0;
    int statics = 0;
    int onCharacters = 0;  // moving bodies of the characters, their capsules included
    int others = 0;        // moving bodies of anything else (balls, spawner triggers)
};

struct HeadlessMatch : BenchBattle::SeededBattle {
    Census Count() const {
        Census census;
        Scene* scene = scenes.Current();
        if (!scene) return census;
        census.characters = static_cast<int>(scene->FindAll<Arena::UnitBase>().size());
        census.agents = scene->GetService<Navigation>().ActiveAgentCount();
        btDiscreteDynamicsWorld& world = scene->GetService<PhysicsWorld>().BulletWorld();
        census.bodies = world.getNumCollisionObjects();
        for (int i = 0; i < census.bodies; ++i) {
            const btCollisionObject* body = world.getCollisionObjectArray()[i];
            auto* collider = static_cast<const Collider*>(body->getUserPointer());
            if (body->isStaticObject())
                ++census.statics;
            else if (collider && collider->GetSceneObject().GetComponentInParent<Arena::UnitBase>())
                ++census.onCharacters;
            else
                ++census.others;
        }
        return census;
    }
};

void SetCensusCounters(benchmark::State& state, const Census& census) {
    state.counters["characters"] = census.characters;
    state.counters["agents"] = census.agents;
    state.counters["bodies"] = census.bodies;
}

// The battle's census, counted once a second into a fresh battle.
const Census& BattleCensus() {
    static const Census census = [] {
        HeadlessMatch match;
        match.ReachBattle();
        return match.Count();
    }();
    return census;
}

void BM_HeadlessMatchFrame(benchmark::State& state) {
    auto match = std::make_unique<HeadlessMatch>();
    if (!match->ReachBattle()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    const Census census = match->Count();
    // Allocations are counted over the battle's steady frames: the frame
    // that decides the battle also enters the result (its screen, its log
    // lines), once a battle, and is counted apart.
    long long allocations = 0, frames = 0, replays = 0;
    long long deciding = 0, decidingAllocations = 0;
    for (auto _ : state) {
        if (!match->InBattle()) {
            // Decided: the same battle again from a fresh load, unmeasured.
            state.PauseTiming();
            match.reset();
            match = std::make_unique<HeadlessMatch>();
            bool on = match->ReachBattle();
            state.ResumeTiming();
            if (!on) {
                state.SkipWithError("the replayed battle did not start");
                return;
            }
            ++replays;
        }
        long long mark = AllAllocations();
        match->Frame();
        long long made = AllAllocations() - mark;
        if (match->InBattle()) {
            allocations += made;
            ++frames;
        } else {
            decidingAllocations += made;
            ++deciding;
        }
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1));
    state.counters["allocs_deciding_frame"] = benchmark::Counter(
        static_cast<double>(decidingAllocations) / static_cast<double>(deciding ? deciding : 1));
    SetCensusCounters(state, census);
    state.counters["replays"] = static_cast<double>(replays);
    // Seconds of play per second of work.
    state.counters["x_real_time"] =
        benchmark::Counter(FrameTime, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeadlessMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The bare libraries with the battle's numbers: an agent and capsule per
// agent, the characters' other moving bodies carried inside them, the rest
// of the moving bodies as triggers on circles.
void BM_BareMatchFrame(benchmark::State& state) {
    const Census& census = BattleCensus();
    BenchArena::BareArena arena(census.agents, census.others,
                                std::max(0, census.onCharacters - census.agents));
    BenchArena::MeasureBareFrames(state, arena);
    state.counters["characters"] = census.characters;
    state.counters["x_real_time"] =
        benchmark::Counter(FrameTime, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareMatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// After the table: the match frame over the bare one.
int main(int argc, char** argv) {
    return BenchRatios::RunWithSummary(argc, argv, [](const BenchRatios::Times& times) {
        double match = times.Of("BM_HeadlessMatchFrame");
        double bare = times.Of("BM_BareMatchFrame");
        if (match > 0.0 && bare > 0.0)
            std::printf(
                "\nmatch frame %.1f us, bare Bullet + DetourCrowd %.1f us: %.2fx the bare frame\n",
                match, bare, match / bare);
    });
}
