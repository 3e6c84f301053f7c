// One frame of a scene with 2,000 objects of which 200 have an Update: the
// time per frame and the heap allocations per frame. A steady-state frame
// should allocate nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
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
    long long before = BenchAllocations::Count();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(frames));
    state.counters["objects"] = 2000;
}
BENCHMARK(BM_Frame2000Objects200Updates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
