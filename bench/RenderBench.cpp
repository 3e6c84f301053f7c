// One rendered frame of a busy match: 50 characters, the arena floor and
// walls, 100 paint splats, two bursts of particles and a see-through dome, against the 16.7 ms
// budget of 60 frames a second. BM_RenderFrameMetaballs draws the bursts as blobs of ink
// instead: 1 with the full-size feature (depth pass, three blurs), 2 with the downsampled one. Needs a display (run under xvfb-run); without one it reports a
// skip. Also reports the heap allocations our code makes per frame in steady state (the driver's
// own are not counted).
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "effects/RenderMetaballs.h"
#include "effects/RenderMetaballsScreenSpace.h"
#include "platform/gl/GlBackend.h"
#include "platform/render/Camera.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"

using namespace Platform;

namespace {

void BuildArena(Scene& scene) {
    SceneObject& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 22, -20});
    cam.GetTransform().SetLocalEulerAngles({48, 0, 0});
    cam.AddComponent<Camera>().fieldOfView = 55.0f;

    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetLocalScale({4, 1, 4});
    floor.AddComponent<MeshRenderer>().mesh = "plane";
    auto& paint = floor.AddComponent<PaintSurface>();
    for (int i = 0; i < 100; ++i)
        paint.AddSplat(
            {static_cast<float>(i % 10) * 3.5f - 16, 0, static_cast<float>(i / 10) * 3.5f - 16},
            0.9f, Color(0.2f + 0.008f * i, 0.5f, 0.9f, 1));
    for (int side = 0; side < 4; ++side) {
        SceneObject& wall = scene.CreateObject("Wall");
        float s = side < 2 ? 1.0f : -1.0f;
        bool alongX = side % 2 == 0;
        wall.GetTransform().SetPosition(alongX ? glm::vec3(0, 1, 20 * s) : glm::vec3(20 * s, 1, 0));
        wall.GetTransform().SetLocalScale(alongX ? glm::vec3(40, 2, 1) : glm::vec3(1, 2, 40));
        wall.AddComponent<MeshRenderer>();
    }
    for (int i = 0; i < 50; ++i) {
        SceneObject& unit = scene.CreateObject("Unit");
        unit.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 3.5f - 16, 0, static_cast<float>(i / 10) * 6 - 14});
        auto& skin = unit.AddComponent<SkinnedMeshRenderer>();
        const char* meshes[] = {"capsule", "capsule", "sphere", "capsule",
                                "capsule", "capsule", "capsule"};
        for (int p = 0; p < 7; ++p) {
            BonePart part;
            part.mesh = meshes[p];
            part.offset = {0.3f * static_cast<float>(p % 3 - 1),
                           0.4f + 0.25f * static_cast<float>(p), 0};
            part.scale = glm::vec3(0.4f);
            skin.parts.push_back(part);
        }
        skin.GetMaterial().SetColor(Material::MainColor, Color(i % 2, 0.3f, 1 - i % 2, 1));
    }
    // Two balls bursting: particles drawn as sorted billboards, and a
    // see-through dome over one of them (a transparent, sorted mesh).
    for (int i = 0; i < 2; ++i) {
        SceneObject& burst = scene.CreateObject("Burst");
        burst.GetTransform().SetPosition({-4.0f + 8.0f * static_cast<float>(i), 1, 0});
        auto& effect = burst.AddComponent<ParticleEffect>();
        effect.burstCount = 60;
        effect.startLifetime = 1e6f;  // stays alive for the whole benchmark
        effect.gravity = 0.0f;
        effect.Play();
        effect.Simulate(0.1f);
    }
    SceneObject& dome = scene.CreateObject("Dome");
    dome.GetTransform().SetLocalScale(glm::vec3(3.0f));
    auto& glass = dome.AddComponent<MeshRenderer>();
    glass.mesh = "sphere";
    glass.GetMaterial().SetColor(Material::MainColor, Color(0.6f, 0.8f, 1.0f, 0.4f));
}

constexpr int InkLayer = 13;

// The game's renderer configuration: the bursts' layer left to a metaball feature.
void AddMetaballs(Scene& scene, int kind) {
    SceneObject& renderer = scene.CreateObject("Renderer");
    renderer.AddComponent<RendererConfiguration>().HiddenLayers = {InkLayer};
    FilterSettings filter;
    filter.Queue = RenderQueueType::Transparent;
    filter.Layers = {InkLayer};
    if (kind == 1) {
        auto& feature = renderer.AddComponent<Arena::RenderMetaballsScreenSpace>();
        feature.FilterSettings = filter;
        feature.BlurPasses = 3;
    } else {
        auto& feature = renderer.AddComponent<Arena::RenderMetaballs>();
        feature.settings.filterSettings = filter;
        feature.downsamplingAmount = 4;
    }
    for (const auto& root : scene.Roots())
        if (root->Name() == "Burst") root->SetLayer(InkLayer);
}

// Renders the arena (with metaball feature `metaballs`, 0 for none) as long as the benchmark asks.
void RenderFrames(benchmark::State& state, int metaballs) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 720, 1280, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("cannot open an OpenGL 3.3 window: run under xvfb-run -a");
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    SDL_GL_SetSwapInterval(0);
    {
        auto backend = std::make_unique<GlBackend>();
        Scene scene("Bench");
        BuildArena(scene);
        if (metaballs != 0) AddMetaballs(scene, metaballs);
        SceneRenderer renderer;
        // Warm-up: the first frame uploads the paint canvas and sizes the
        // renderer's buffers.
        for (int i = 0; i < 3; ++i) renderer.Render(scene, *backend, 720, 1280);
        glFinish();
        long long allocationsBefore = BenchAllocations::Count();
        long long frames = 0;
        for (auto _ : state) {
            renderer.Render(scene, *backend, 720, 1280);
            glFinish();  // the frame's real cost, not only its submission
            ++frames;
        }
        state.counters["budget_ms"] = 16.7;
        state.counters["allocs_per_frame"] =
            static_cast<double>(BenchAllocations::Count() - allocationsBefore) /
            static_cast<double>(frames);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
void BM_RenderFrame(benchmark::State& state) {
    RenderFrames(state, 0);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_RenderFrameMetaballs(benchmark::State& state) {
    RenderFrames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RenderFrameMetaballs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
