// One frame of a scene with 2,000 objects of which 200 have an Update: the
// time per frame and the heap allocations per frame. A steady-state frame
// should allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/scene/Scene.h"

namespace {
std::atomic<long long> allocations{0};
}

// The replaced global allocation functions pair malloc with free; GCC cannot
// see that the two sides match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(frames));
    state.counters["objects"] = 2000;
}
BENCHMARK(BM_Frame2000Objects200Updates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
