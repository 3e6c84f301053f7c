// One frame of a busy arena through the world services, next to the same
// work on bare Bullet and a bare DetourCrowd:
//   - a 40 x 40 floor with a rim of walls and ten obstacle boxes (colliders
//     and navigation sources), the navigation mesh built once;
//   - 50 characters walking to random destinations: a NavMeshAgent, an
//     Animator over a few bones with "Move" set from the agent's speed, and a
//     kinematic capsule; each picks a new destination when it arrives;
//   - 20 kinematic sphere triggers moved along circles by setting their
//     transform every frame.
// A third benchmark runs the tweens and the camera rig alone.
// Our frame is Scene::Frame(1/60); the bare frame (BareArena.h) steps Bullet with the same
// fixed 0.02 s pattern and updates the crowd once. Both report the time and
// the heap allocations of a steady-state frame; the summary after the table
// gives the ratio of the two, which is what our layer costs.
//
// Allocations count operator new and the libraries' own allocators (Bullet
// and Detour allocate through malloc unless given hooks).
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
#include "platform/animation/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenService.h"

namespace {
using BenchAllocations::AllAllocations;
}  // namespace

namespace {

using namespace Platform;
using namespace BenchArena;

constexpr int CharacterCount = 50;
// A few bones of the pose driver's roles, each under an earlier one (-1:
// the character's root), at its local offset.
struct BoneSpec {
    const char* name;
    int parent;
    glm::vec3 offset;
};
constexpr std::array<BoneSpec, 7> Bones = {{
    {"Hips", -1, {0, 1.0f, 0}},
    {"Spine", 0, {0, 0.2f, 0}},
    {"Head", 1, {0, 0.5f, 0}},
    {"UpperArm.L", 1, {-0.25f, 0.4f, 0}},
    {"UpperArm.R", 1, {0.25f, 0.4f, 0}},
    {"UpperLeg.L", 0, {-0.12f, -0.05f, 0}},
    {"UpperLeg.R", 0, {0.12f, -0.05f, 0}},
}};

// --- Our layer -------------------------------------------------------------------

// Walks its character from destination to destination and tells the
// animator how fast it goes.
class Walker : public Component {
public:
    Destinations* destinations = nullptr;
    void OnStart() override {
        agent = GetComponent<NavMeshAgent>();
        animator = GetComponent<Animator>();
        Retarget();
    }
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
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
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

void AddCharacter(OurWorld& world, bool animated) {
    SceneObject& root = world.scene->CreateObject("Character");
    root.GetTransform().SetPosition(world.destinations->Next());
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.SetRadius(CapsuleRadius);
    capsule.SetHeight(CapsuleHeight);
    capsule.SetCenter({0, CapsuleCenterY, 0});
    root.AddComponent<Rigidbody>().SetKinematic(true);
    root.AddComponent<NavMeshAgent>();
    if (animated) {
        std::array<Transform*, Bones.size()> made{};
        for (std::size_t i = 0; i < Bones.size(); ++i) {
            Transform* parent = Bones[i].parent < 0
                                    ? &root.GetTransform()
                                    : made[static_cast<std::size_t>(Bones[i].parent)];
            made[i] = &world.scene->CreateObject(Bones[i].name, parent).GetTransform();
            made[i]->SetLocalPosition(Bones[i].offset);
        }
        root.AddComponent<Animator>();
    }
    root.AddComponent<Walker>().destinations = world.destinations.get();
}

std::unique_ptr<OurWorld> MakeOurWorld(bool animated) {
    auto world = std::make_unique<OurWorld>();
    Scene& scene = *world->scene;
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
    for (int i = 0; i < CharacterCount; ++i) AddCharacter(*world, animated);
    for (int i = 0; i < TriggerCount; ++i) {
        SceneObject& ball = scene.CreateObject("Trigger");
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

// Without the Animator and its driver (args 0) the frame holds just what the
// bare side does too: physics, crowd, trigger moves.
void BM_WorldFrame_OurLayer(benchmark::State& state) {
    bool animated = state.range(0) != 0;
    auto world = MakeOurWorld(animated);
    for (int i = 0; i < WarmUpFrames; ++i) world->scene->Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    int entersBefore = 0;
    for (Orbiter* t : world->triggers) entersBefore += t->enters;
    long long frames = 0;
    for (auto _ : state) {
        world->scene->Frame(FrameTime);
        ++frames;
    }
    int enters = -entersBefore;
    for (Orbiter* t : world->triggers) enters += t->enters;
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["trigger_enters_per_frame"] =
        static_cast<double>(enters) / static_cast<double>(frames);
    state.counters["agents"] = world->scene->GetService<Navigation>().ActiveAgentCount();
}
BENCHMARK(BM_WorldFrame_OurLayer)
    ->ArgName("animated")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

// The rest of the world services' per-frame work on its own: 20 endless
// tweens (a yoyo scale and a rotation each) and a camera brain following one
// of the tweened objects through a virtual camera. No bare counterpart: it
// reports time and allocations of a steady frame.
void BM_TweensAndCameras(benchmark::State& state) {
    Scene scene("TweenBench");
    std::vector<Transform*> movers;
    for (int i = 0; i < TriggerCount; ++i) {
        Transform& t = scene.CreateObject("Tweened").GetTransform();
        t.SetPosition(TriggerPosition(i, 0.0));
        Tween::LocalScale(t, 1.5f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBounce);
        Tween::Rotate(t, {0, 180, 0}, 1.0f).SetLoops(-1, LoopType::Restart);
        movers.push_back(&t);
    }
    SceneObject& shot = scene.CreateObject("VirtualCamera");
    auto& virtualCamera = shot.AddComponent<VirtualCamera>();
    virtualCamera.Follow = Ref<Transform>(movers[0]);
    virtualCamera.LookAt = Ref<Transform>(movers[0]);
    SceneObject& lens = scene.CreateObject("MainCamera");
    lens.AddComponent<Camera>();
    lens.AddComponent<CameraBrain>();
    for (int i = 0; i < WarmUpFrames; ++i) scene.Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(FrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["tweens"] = static_cast<double>(scene.GetService<TweenService>().ActiveCount());
}
BENCHMARK(BM_TweensAndCameras)->Unit(benchmark::kMicrosecond);

// --- Bare Bullet and DetourCrowd ---------------------------------------------

void BM_WorldFrame_Bare(benchmark::State& state) {
    BareArena arena(CharacterCount);
    MeasureBareFrames(state, arena);
}
BENCHMARK(BM_WorldFrame_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace

// After the table: how our frames compare with the bare one.
int main(int argc, char** argv) {
    return BenchRatios::RunWithSummary(argc, argv, [](const BenchRatios::Times& times) {
        double bareTime = times.Of("BM_WorldFrame_Bare");
        if (bareTime <= 0.0) return;
        std::printf("\nbare Bullet + DetourCrowd: %.1f us per frame\n", bareTime);
        times.ForEach([&](const std::string& name, double mean) {
            // Only the arena frames have a bare counterpart.
            if (name == "BM_WorldFrame_Bare" || !name.starts_with("BM_WorldFrame_")) return;
            std::printf("%s: %.1f us per frame, %.2fx the bare frame\n", name.c_str(), mean,
                        mean / bareTime);
        });
    });
}
