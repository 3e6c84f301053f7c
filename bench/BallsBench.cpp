// Balls in a busy arena: a 40 x 40 floor with walls and 50 characters of
// four teams from the character template, and
//   - no balls (the reference frame);
//   - 40 balls in flight above the crowd, thrown from the rim across the
//     arena and measured while they fly (none bursts in the measured frames);
//   - 40 balls thrown through the crowd at body height, each re-thrown from
//     the pool as soon as it bursts: hits, conversions, splats and their
//     paint included.
// Each reports the time and the heap allocations of a frame (operator new
// and Bullet's and Detour's allocators); the pool keeps flight itself free
// of allocations, a burst pays for its splat.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "LibraryAllocations.h"
#include "balls/BallBase.h"
#include "characters/UnitBase.h"
#include "data/SwapTeamSignal.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/PaintSurface.h"
#include "platform/scene/Scene.h"
#include "platform/services/SignalHub.h"

namespace {

using namespace Platform;
using Arena::BallBase;
using Arena::UnitBase;

using BenchAllocations::AllAllocations;

constexpr float FrameTime = 1.0f / 60.0f;
constexpr int Characters = 50;
constexpr int Balls = 40;
constexpr std::size_t PooledSplashes = 64;
constexpr float Half = 20.0f;

struct World {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("BallsBench");
    Template* ball = nullptr;
    std::vector<BallBase*> flying;
    unsigned seed = 12345;
    long long bursts = 0;

    float Random01() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }

    void Box(const char* name, glm::vec3 at, glm::vec3 size, bool paint) {
        SceneObject& o = scene->CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        o.AddComponent<BoxCollider>();
        o.AddComponent<NavMeshSource>();
        if (paint) {
            auto& surface = o.AddComponent<PaintSurface>();
            surface.size = {1, 1};
            surface.surfaceHeight = 0.5f;
        }
    }

    // From a random point of the rim towards a random point of the far
    // half, at `height`.
    void Throw(float height) {
        float side = Random01() < 0.5f ? -1.0f : 1.0f;
        glm::vec3 from{(Random01() * 2 - 1) * (Half - 2), height, side * (Half - 1.5f)};
        glm::vec3 to{(Random01() * 2 - 1) * (Half - 2), height, -side * (Half - 1.5f)};
        SceneObject& o = scene->GetService<ObjectPool>().Spawn(*ball, from, glm::quat(1, 0, 0, 0));
        o.GetTransform().LookAt(to);
        BallBase* b = o.GetComponent<BallBase>();
        b->SetTeamID(static_cast<int>(Random01() * 4) % 4);
        b->Shoot();
        flying.push_back(b);
    }
};

std::unique_ptr<World> MakeWorld() {
    SignalHub::ForgetAll();
    auto world = std::make_unique<World>();
    Scene& scene = *world->scene;
    auto& physics = scene.GetService<PhysicsWorld>();
    physics.SetLayerCollision(12, 8, false);
    physics.SetLayerCollision(9, 12, false);
    world->Box("Floor", {0, -0.5f, 0}, {2 * Half, 1, 2 * Half}, true);
    world->Box("North", {0, 1.5f, Half + 0.5f}, {2 * Half + 2, 3, 1}, false);
    world->Box("South", {0, 1.5f, -Half - 0.5f}, {2 * Half + 2, 3, 1}, false);
    world->Box("East", {Half + 0.5f, 1.5f, 0}, {1, 3, 2 * Half}, false);
    world->Box("West", {-Half - 0.5f, 1.5f, 0}, {1, 3, 2 * Half}, false);
    scene.GetService<Navigation>().Build();
    Template* unit = Resources::Load<Template>("Templates/Unit");
    world->ball = Resources::Load<Template>("Templates/StandartBall");
    for (int i = 0; i < Characters; ++i) {
        glm::vec3 at{-15.0f + 3.3f * static_cast<float>(i % 10), 0,
                     -12.0f + 6.0f * static_cast<float>(i / 10)};
        SceneObject& o = scene.Instantiate(*unit, at, glm::quat(1, 0, 0, 0));
        o.GetComponent<UnitBase>()->SetTeamID(i % 4);
    }
    // The team conversion's own work is not ours to measure: a hit just
    // moves the character into the ball's team.
    SignalHub::Get<Arena::SwapTeamSignal>()->AddListener(
        [](UnitBase* u, std::int32_t team) { u->SetTeamID(team); });
    // What a level's load makes ready (its balls and their splashes in the
    // pool, Bullet's room, the destroy lists), for this arena's numbers:
    // forty balls out at once, each burst leaving a splash for a while.
    auto& pool = scene.GetService<ObjectPool>();
    pool.Prewarm(*world->ball, 2 * Balls);
    pool.Prewarm(*Resources::Load<Template>("Templates/SplatoonEffect"), PooledSplashes);
    PhysicsMemory::ReserveForKeptOutBodies(scene);
    PhysicsMemory::ReserveSolverRoom(scene);
    scene.ReserveDestroyRoom(64, 256);
    scene.ReserveHookRoom();
    for (int i = 0; i < 60; ++i) scene.Frame(FrameTime);
    return world;
}

void BM_ArenaFrame_NoBalls(benchmark::State& state) {
    auto world = MakeWorld();
    long long before = AllAllocations(), frames = 0;
    for (auto _ : state) {
        world->scene->Frame(FrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_ArenaFrame_NoBalls)->Unit(benchmark::kMicrosecond);

// Thrown at 3 units, above every head, for 2 s of their 3 s lifetime; the
// throws, the frames of the first flight step and the bursts are outside
// the measured frames.
void BM_ArenaFrame_40BallsInFlight(benchmark::State& state) {
    auto world = MakeWorld();
    auto& pool = world->scene->GetService<ObjectPool>();
    long long allocations = 0, frames = 0;
    int chunk = 0;
    for (auto _ : state) {
        if (chunk == 0) {
            state.PauseTiming();
            for (int i = 0; i < 400 && !world->flying.empty(); ++i) {
                world->scene->Frame(FrameTime);
                std::erase_if(world->flying, [](BallBase* b) { return !b->IsFlying(); });
            }
            for (int i = 0; i < Balls; ++i) world->Throw(3.0f);
            world->scene->Frame(FrameTime);
            state.ResumeTiming();
        }
        long long before = AllAllocations();
        world->scene->Frame(FrameTime);
        allocations += AllAllocations() - before;
        ++frames;
        chunk = (chunk + 1) % 110;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["balls_pooled"] = static_cast<double>(pool.CountInactive(*world->ball));
}
BENCHMARK(BM_ArenaFrame_40BallsInFlight)->Unit(benchmark::kMicrosecond);

// Through the crowd at chest height: every frame the balls that burst are
// thrown again, so 40 are always out.
void BM_ArenaFrame_40BallsHitting(benchmark::State& state) {
    auto world = MakeWorld();
    for (int i = 0; i < Balls; ++i) world->Throw(1.2f);
    auto step = [&] {
        world->scene->Frame(FrameTime);
        std::size_t before = world->flying.size();
        std::erase_if(world->flying, [](BallBase* b) { return !b->IsFlying(); });
        std::size_t burst = before - world->flying.size();
        world->bursts += static_cast<long long>(burst);
        for (std::size_t i = 0; i < burst; ++i) world->Throw(1.2f);
    };
    for (int i = 0; i < 300; ++i) step();  // pool filled, splats coming and going
    world->bursts = 0;
    long long before = AllAllocations(), frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - before) / static_cast<double>(frames);
    state.counters["bursts_per_frame"] =
        static_cast<double>(world->bursts) / static_cast<double>(frames);
}
BENCHMARK(BM_ArenaFrame_40BallsHitting)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchAllocations::CountLibraryAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
