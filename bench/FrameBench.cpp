// One frame of a scene with 2,000 objects of which 200 have an Update: the
// time per frame and the heap allocations per frame. A steady-state frame
// should allocate nothing.
//
// Then the scene-graph side of a crowd of characters on its own: 50 rigs
// shaped like the character template (a root with the animator's thirteen
// bones, a hand anchor, a grip, the ragdoll's follow targets and a few
// effect objects), the root walked round a circle every frame, the animator
// posing the bones (walking or standing: the argument), and every object's
// world matrix read after the frame as drawing and the physics push do.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "AllocationCounter.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

struct Spinner : Component {
    float angle = 0;
    void Update() override {
        angle += GetScene().GetTime().deltaTime;
        GetTransform().SetLocalEulerAngles({0, angle, 0});
    }
};

struct Idle : Component {};

void BuildScene(Scene& scene) {
    for (int group = 0; group < 200; ++group) {
        SceneObject& root = scene.CreateObject("Group");
        root.AddComponent<Spinner>();
        Transform* parent = &root.GetTransform();
        for (int i = 0; i < 9; ++i) {
            SceneObject& child = scene.CreateObject("Part", parent);
            child.AddComponent<Idle>();
            parent = &child.GetTransform();
        }
    }
}

void BM_Frame2000Objects200Updates(benchmark::State& state) {
    Scene scene;
    BuildScene(scene);
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);  // warm up: starts, lists, buffers
    BenchAllocations::RunCountingAllocations(state, "allocs_per_frame",
                                             [&] { scene.Frame(1.0f / 60.0f); });
    state.counters["objects"] = 2000;
}
BENCHMARK(BM_Frame2000Objects200Updates)->Unit(benchmark::kMicrosecond);

// The character template's hierarchy: name, parent (index, -1 the root), offset.
struct RigPart {
    const char* name;
    int parent;
    glm::vec3 offset;
};
constexpr std::array<RigPart, 24> RigParts = {{
    {"Hips", -1, {0, 1.0f, 0}},
    {"Spine", 0, {0, 0.15f, 0}},
    {"Chest", 1, {0, 0.2f, 0}},
    {"Head", 2, {0, 0.3f, 0}},
    {"UpperArm.L", 2, {-0.2f, 0.2f, 0}},
    {"LowerArm.L", 4, {0, -0.25f, 0}},
    {"UpperArm.R", 2, {0.2f, 0.2f, 0}},
    {"LowerArm.R", 6, {0, -0.25f, 0}},
    {"Hand.R", 7, {0, -0.25f, 0}},
    {"Grip", 8, {0, -0.05f, 0.05f}},
    {"UpperLeg.L", 0, {-0.1f, -0.05f, 0}},
    {"LowerLeg.L", 10, {0, -0.4f, 0}},
    {"UpperLeg.R", 0, {0.1f, -0.05f, 0}},
    {"LowerLeg.R", 12, {0, -0.4f, 0}},
    {"HipFollow", -1, {0, 1.0f, 0}},
    {"HipsTarget", 14, {0, 0, 0}},
    {"ChestTarget", 14, {0, 0.35f, 0}},
    {"HeadTarget", 14, {0, 0.65f, 0}},
    {"BallPositionInHeand", -1, {0.2f, 1.2f, 0.2f}},
    {"PickupTrigger", -1, {0, 0.5f, 0}},
    {"WowEffect", -1, {0, 2.0f, 0}},
    {"SouilIn", -1, {0, 0, 0}},
    {"SouilOut", -1, {0, 0, 0}},
    {"Marker", -1, {0, 2.2f, 0}},
}};
constexpr int RigCount = 50;

// Walks its rig round a circle and keeps the animator's "Move" at `move`.
struct CircleWalker : Component {
    float phase = 0;
    float move = 0;
    Animator* animator = nullptr;
    void Update() override {
        if (move > 0) {
            phase += GetScene().GetTime().deltaTime * 0.5f;
            GetTransform().SetPosition({10.0f * std::cos(phase), 0.0f, 10.0f * std::sin(phase)});
            GetTransform().SetRotation(glm::angleAxis(-phase, glm::vec3(0, 1, 0)));
        }
        animator->SetFloat("Move", move);
    }
};

void BM_AnimatedRigs(benchmark::State& state) {
    bool walking = state.range(0) != 0;
    Scene scene("RigBench");
    std::vector<Transform*> everything;
    for (int rig = 0; rig < RigCount; ++rig) {
        SceneObject& root = scene.CreateObject("Character");
        root.GetTransform().SetPosition({float(rig % 10) * 2.0f, 0.0f, float(rig / 10) * 2.0f});
        everything.push_back(&root.GetTransform());
        std::array<Transform*, RigParts.size()> made{};
        for (std::size_t i = 0; i < RigParts.size(); ++i) {
            const RigPart& part = RigParts[i];
            Transform* parent = part.parent < 0 ? &root.GetTransform()
                                                : made[static_cast<std::size_t>(part.parent)];
            made[i] = &scene.CreateObject(part.name, parent).GetTransform();
            made[i]->SetLocalPosition(part.offset);
            everything.push_back(made[i]);
        }
        auto& walker = root.AddComponent<CircleWalker>();
        walker.animator = &root.AddComponent<Animator>();
        walker.move = walking ? 1.0f : 0.0f;
        walker.phase = float(rig);
    }
    auto frame = [&] {
        scene.Frame(1.0f / 60.0f);
        float sum = 0;
        for (Transform* t : everything) sum += t->LocalToWorld()[3][1];
        benchmark::DoNotOptimize(sum);
    };
    for (int i = 0; i < 30; ++i) frame();  // the walk and its cross-fade reach full weight
    BenchAllocations::RunCountingAllocations(state, "allocs_per_frame", frame);
    state.counters["objects"] = static_cast<double>(everything.size());
}
BENCHMARK(BM_AnimatedRigs)->ArgName("walking")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
