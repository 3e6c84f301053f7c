// Paint as a window sees it: 100 splats of 0.3 to 1.5 metres land on an
// arena floor (a unit box scaled to 18.4 x 18.4 metres, a 512-pixel canvas)
// and the canvas is read once, as the renderer does each frame. Reports the
// time per batch of 100 and the heap allocations per batch once the
// canvas exists.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "platform/render/PaintSurface.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

constexpr int SplatsPerBatch = 100;

void BM_Paint100SplatsThenRead(benchmark::State& state) {
    Scene scene;
    SceneObject& o = scene.CreateObject("Floor");
    o.GetTransform().SetPosition({0, -0.5f, 0});
    o.GetTransform().SetLocalScale({18.4f, 0.5f, 18.4f});
    auto& floor = o.AddComponent<PaintSurface>();
    floor.size = {1, 1};
    floor.surfaceHeight = 1.0f;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spot(-9.0f, 9.0f), size(0.3f, 1.5f), shade(0.0f, 1.0f);
    struct Splat {
        glm::vec3 at;
        float radius;
        Color color;
    };
    std::vector<Splat> splats;
    for (int i = 0; i < 4096; ++i)
        splats.push_back({{spot(random), 0.0f, spot(random)},
                          size(random),
                          Color(shade(random), shade(random), shade(random), 1.0f)});
    std::size_t next = 0;
    auto batch = [&] {
        for (int i = 0; i < SplatsPerBatch; ++i) {
            const Splat& s = splats[next++ % splats.size()];
            floor.AddSplat(s.at, s.radius, s.color);
        }
        benchmark::DoNotOptimize(floor.PaintAt({0, 0, 0}));
    };
    for (int i = 0; i < 30; ++i) batch();  // the canvas and the splat lists have grown
    BenchAllocations::RunCountingAllocations(state, "allocs_per_batch", batch);
}
BENCHMARK(BM_Paint100SplatsThenRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
