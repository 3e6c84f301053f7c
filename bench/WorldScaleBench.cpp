// How the world frame grows with the crowd, next to the bare libraries: the
// 40 x 40 arena with a rim of walls and ten obstacle boxes (colliders and
// navigation sources, the navigation mesh built once) and 20 kinematic
// sphere triggers moved along circles (balls in flight, on the balls'
// layer), with N characters walking to random destinations (each picks a
// new one when it arrives), under the game scene's layer matrix:
//   - TemplateWorldFrame/N: N full character templates (Templates/Unit, with
//     their ragdoll bones, animator and agent), one Scene::Frame(1/60); the
//     standing characters' bones are out of the physics world, as the
//     template has them until a fall;
//   - BareWorldFrame/N: the bare Bullet step and DetourCrowd update of the
//     same capsules and agents (the character template's agent settings,
//     same fixed 0.02 s step;
//     BareArena.h, shared with the other world benchmarks).
// Both report the time and the heap allocations of a steady-state frame
// (operator new and the libraries' own allocators); the summary after the
// table gives template/bare at each N and cost(60)/cost(10) of each side.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BareArena.h"
#include "LibraryAllocations.h"
#include "RatioReporter.h"
#include "characters/UnitBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace {
using BenchAllocations::AllAllocations;
}  // namespace

namespace {

using namespace Platform;
using namespace BenchArena;

// The game's layers (Templates/Character, Templates/StandartBall): the
// triggers stand for flying balls.
constexpr int CharacterLayer = 8;
constexpr int BallLayer = 9;
constexpr int BoneLayer = 12;

// --- Our layer -------------------------------------------------------------------

// Walks its character from destination to destination and tells the
// animator how fast it goes.
class Walker : public Component {
public:
    Destinations* destinations = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    void OnStart() override { Retarget(); }
    void Update() override {
        walked += GetScene().GetTime().deltaTime;
        if (!agent->pathPending() &&
            (glm::distance(GetTransform().Position(), agent->destination()) < ArriveDistance ||
             walked > GiveUpSeconds))
            Retarget();
        if (animator) animator->SetFloat("Move", glm::length(agent->velocity()) / agent->speed);
    }

private:
    void Retarget() {
        agent->SetDestination(destinations->Next());
        walked = 0.0f;
    }
    float walked = 0.0f;
};

class Orbiter : public Component {
public:
    int index = 0;
    int enters = 0;
    void Update() override {
        GetTransform().SetPosition(TriggerPosition(index, GetScene().GetTime().time));
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct OurWorld {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("WorldBench");
    std::unique_ptr<Destinations> destinations;
    std::vector<Orbiter*> triggers;
};

void AddCharacter(OurWorld& world, const Template& unit) {
    SceneObject& root =
        world.scene->Instantiate(unit, world.destinations->Next(), glm::quat(1, 0, 0, 0));
    auto* character = root.GetComponent<Arena::UnitBase>();
    auto& walker = root.AddComponent<Walker>();
    walker.destinations = world.destinations.get();
    walker.agent = character->NavMeshAgent.Get();
    walker.animator = character->Animator.Get();
}

std::unique_ptr<OurWorld> MakeOurWorld(int characters) {
    auto world = std::make_unique<OurWorld>();
    Scene& scene = *world->scene;
    // The game scene's layer matrix (its PhysicsLayerSettings): the bones
    // never meet their own capsule, nor the balls.
    auto& physics = scene.GetService<PhysicsWorld>();
    physics.SetLayerCollision(BoneLayer, CharacterLayer, false);
    physics.SetLayerCollision(BallLayer, BoneLayer, false);
    for (const Box& box : ArenaBoxes()) {
        SceneObject& object = scene.CreateObject(box.walkable ? "Floor" : "Wall");
        object.GetTransform().SetPosition(box.position);
        object.AddComponent<BoxCollider>().SetSize(box.size);
        auto& source = object.AddComponent<NavMeshSource>();
        source.kind = box.walkable ? NavMeshSourceKind::Walkable : NavMeshSourceKind::Obstacle;
        source.size = box.size;
    }
    auto& navigation = scene.GetService<Navigation>();
    navigation.Build();
    world->destinations = std::make_unique<Destinations>(navigation);
    const Template* unit = Resources::Load<Template>("Templates/Unit");
    for (int i = 0; i < characters; ++i) AddCharacter(*world, *unit);
    for (int i = 0; i < TriggerCount; ++i) {
        SceneObject& ball = scene.CreateObject("Trigger");
        ball.SetLayer(BallLayer);
        ball.GetTransform().SetPosition(TriggerPosition(i, 0.0));
        auto& sphere = ball.AddComponent<SphereCollider>();
        sphere.SetRadius(TriggerRadius);
        sphere.SetTrigger(true);
        ball.AddComponent<Rigidbody>().SetKinematic(true);
        auto& orbiter = ball.AddComponent<Orbiter>();
        orbiter.index = i;
        world->triggers.push_back(&orbiter);
    }
    return world;
}

void BM_TemplateWorldFrame(benchmark::State& state) {
    auto world = MakeOurWorld(static_cast<int>(state.range(0)));
    for (int i = 0; i < WarmUpFrames; ++i) world->scene->Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        world->scene->Frame(FrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["agents"] = world->scene->GetService<Navigation>().ActiveAgentCount();
    btDiscreteDynamicsWorld& bullet = world->scene->GetService<PhysicsWorld>().BulletWorld();
    state.counters["bodies"] = bullet.getNumCollisionObjects();
    state.counters["pairs"] = bullet.getPairCache()->getNumOverlappingPairs();
    state.counters["manifolds"] = bullet.getDispatcher()->getNumManifolds();
}
BENCHMARK(BM_TemplateWorldFrame)
    ->ArgName("N")
    ->Arg(10)
    ->Arg(30)
    ->Arg(50)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

// --- Bare Bullet and DetourCrowd ---------------------------------------------

// The agent settings of the character template.
dtCrowdAgentParams TemplateAgentParams() {
    Scene scratch("Template");
    SceneObject& unit = scratch.Instantiate(*Resources::Load<Template>("Templates/Unit"),
                                            glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    return BareAgentParams(*unit.GetComponent<NavMeshAgent>());
}

void BM_BareWorldFrame(benchmark::State& state) {
    BareArena arena(static_cast<int>(state.range(0)), TriggerCount, 0, TemplateAgentParams());
    MeasureBareFrames(state, arena);
}
BENCHMARK(BM_BareWorldFrame)
    ->ArgName("N")
    ->Arg(10)
    ->Arg(30)
    ->Arg(50)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// After the table: how the template frames compare with the bare ones, and
// how each side grows from 10 to 60 characters.
int main(int argc, char** argv) {
    return BenchRatios::RunWithSummary(argc, argv, [](const BenchRatios::Times& times) {
        std::printf("\n");
        for (int n : {10, 30, 50, 60}) {
            double ours = times.Of("BM_TemplateWorldFrame/N:" + std::to_string(n));
            double bare = times.Of("BM_BareWorldFrame/N:" + std::to_string(n));
            if (ours > 0.0 && bare > 0.0)
                std::printf("N = %d: template %.1f us, bare %.1f us, %.2fx the bare frame\n", n,
                            ours, bare, ours / bare);
        }
        for (const char* side : {"BM_TemplateWorldFrame", "BM_BareWorldFrame"}) {
            double at10 = times.Of(std::string(side) + "/N:10");
            double at60 = times.Of(std::string(side) + "/N:60");
            if (at10 > 0.0 && at60 > 0.0)
                std::printf("%s: cost(60)/cost(10) = %.2f\n", side, at60 / at10);
        }
    });
}
