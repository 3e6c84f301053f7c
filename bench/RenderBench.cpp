// One rendered frame of a busy match: 50 game characters (Templates/Character, sixteen parts
// each, in the team colours), the arena floor and walls, 100 paint splats, two bursts of
// particles and a see-through dome, against the 16.7 ms budget of 60 frames a second. Needs a
// display (run under xvfb-run); without one it reports a skip.
//
// Two cases, side by side in one run: Batched is the renderer as the game uses it (one
// instanced call per mesh kind and detail, all shadows in one upload, coarser meshes for
// characters a few pixels across); PerDraw sends every mesh and shadow in a call of its own at
// full detail, the way frames were drawn before batching. Counters: the backend calls and the
// triangles of a frame, the fragments it shades (overdraw included), and the heap allocations
// our code makes per frame in steady state (the driver's own are not counted). MetaballsFullSize
// and MetaballsDownsampled are Batched with the bursts drawn as blobs of ink, by the full-size
// feature (depth pass, three blurs) or the downsampled one (a quarter each way), as the game's
// renderer configuration does.
//
// With RENDERBENCH_FRAME=PREFIX in the environment, each case also writes its
// frame as PREFIX-CASE.png, to compare what two builds draw pixel by pixel.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "AllocationCounter.h"
#include "effects/RenderMetaballs.h"
#include "effects/RenderMetaballsScreenSpace.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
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
    // The game's characters in the four team colours, as the team colouring
    // writes them.
    const Template* character = Resources::Load<Template>("Templates/Character");
    const Color teams[] = {{0.05f, 0.35f, 0.85f, 1},
                           {1.0f, 0.55f, 0.0f, 1},
                           {0.92f, 0.30f, 0.78f, 1},
                           {0.68f, 0.90f, 0.12f, 1}};
    for (int i = 0; character && i < 50; ++i) {
        glm::vec3 at(static_cast<float>(i % 10) * 3.5f - 16, 0,
                     static_cast<float>(i / 10) * 6 - 14);
        SceneObject& unit = scene.Instantiate(*character, at, glm::quat(1, 0, 0, 0));
        Material& body = unit.GetComponent<SkinnedMeshRenderer>()->GetMaterial();
        for (auto property :
             {Material::MainColor, Material::Tint, Material::TopColor, Material::FoamColor})
            body.SetColor(property, teams[i % 4]);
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
enum Metaballs { NoMetaballs = 0, FullSize = 1, Downsampled = 2 };

// The game's renderer configuration: the bursts' layer left to a metaball feature.
void AddMetaballs(Scene& scene, Metaballs kind) {
    SceneObject& renderer = scene.CreateObject("Renderer");
    renderer.AddComponent<RendererConfiguration>().HiddenLayers = {InkLayer};
    FilterSettings filter;
    filter.Queue = RenderQueueType::Transparent;
    filter.Layers = {InkLayer};
    if (kind == FullSize) {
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

// Forwards a frame to the GL backend, counting its calls and triangles;
// with `batched` false, every mesh and shadow goes in a call of its own.
class CountingBackend final : public RenderBackend {
public:
    CountingBackend(GlBackend& gl, bool batched) : gl(gl), batched(batched) {
        for (int m = 0; m < PrimitiveMeshCount; ++m)
            for (int d = 0; d < MeshDetailCount; ++d)
                triangles[m][d] = static_cast<long long>(
                    BuildPrimitiveMesh(static_cast<PrimitiveMesh>(m), static_cast<MeshDetail>(d))
                        .indices.size() /
                    3);
    }
    long long calls = 0, frameTriangles = 0;

    void BeginFrame(const FrameView& view) override {
        calls = frameTriangles = 0;
        gl.BeginFrame(view);
    }
    void DrawMesh(const MeshDraw& draw) override {
        Count(draw);
        gl.DrawMesh(draw);
    }
    void DrawMeshes(std::span<const MeshDraw> draws) override {
        if (!batched) return RenderBackend::DrawMeshes(draws);
        ++calls;
        for (const MeshDraw& d : draws) frameTriangles += Triangles(d);
        gl.DrawMeshes(draws);
    }
    void DrawPaint(PaintSurface& surface, const glm::mat4& face) override {
        ++calls;
        gl.DrawPaint(surface, face);
    }
    void DrawBlobShadow(const glm::vec3& centre, float radius) override {
        ++calls;
        gl.DrawBlobShadow(centre, radius);
    }
    void DrawBlobShadows(std::span<const BlobShadow> shadows) override {
        if (!batched) return RenderBackend::DrawBlobShadows(shadows);
        ++calls;
        gl.DrawBlobShadows(shadows);
    }
    void DrawBillboards(const std::vector<Billboard>& billboards) override {
        ++calls;
        gl.DrawBillboards(billboards);
    }
    void EndFrame() override { gl.EndFrame(); }

    // Render passes go straight through.
    RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) override {
        return gl.CreateRenderTarget(desc);
    }
    void ReleaseRenderTarget(RenderTargetId target) override { gl.ReleaseRenderTarget(target); }
    void SetRenderTarget(RenderTargetId target) override { gl.SetRenderTarget(target); }
    void SetScissor(const glm::vec4& area) override { gl.SetScissor(area); }
    void ClearRenderTarget(bool clearColor, bool clearDepth, const Color& color) override {
        gl.ClearRenderTarget(clearColor, clearDepth, color);
    }
    void SetGlobalFloat(std::string_view name, float value) override {
        gl.SetGlobalFloat(name, value);
    }
    void SetGlobalVector(std::string_view name, const glm::vec4& value) override {
        gl.SetGlobalVector(name, value);
    }
    void SetGlobalTexture(std::string_view name, TextureSource texture) override {
        gl.SetGlobalTexture(name, texture);
    }
    void Blit(TextureSource source, RenderTargetId destination,
              const ShaderMaterial& material) override {
        ++calls;
        gl.Blit(source, destination, material);
    }
    void SetOverrideMaterial(const ShaderMaterial* material) override {
        gl.SetOverrideMaterial(material);
    }
    void DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                    const ShaderProperties& properties) override {
        ++calls;
        gl.DrawShaded(centre, size, material, properties);
    }

private:
    long long Triangles(const MeshDraw& d) const {
        return triangles[static_cast<int>(d.mesh)][static_cast<int>(d.detail)];
    }
    void Count(const MeshDraw& d) {
        ++calls;
        frameTriangles += Triangles(d);
    }
    GlBackend& gl;
    bool batched;
    long long triangles[PrimitiveMeshCount][MeshDetailCount] = {};
};

// Fragment shader invocations while `frame` draws, or -1 where the driver
// does not count them.
template <typename Frame>
long long FragmentsShaded(Frame frame) {
    auto begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
    auto end = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
    auto generate = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
    auto release =
        reinterpret_cast<PFNGLDELETEQUERIESPROC>(SDL_GL_GetProcAddress("glDeleteQueries"));
    auto result = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VPROC>(
        SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    if (!begin || !end || !generate || !release || !result ||
        !SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query")) {
        frame();
        return -1;
    }
    GLuint query = 0;
    generate(1, &query);
    begin(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    frame();
    end(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint64 count = 0;
    result(query, GL_QUERY_RESULT, &count);
    release(1, &query);
    return static_cast<long long>(count);
}

// Writes the drawn frame as PREFIX-CASE.png when RENDERBENCH_FRAME=PREFIX is set.
void WriteFrame(bool batched, Metaballs metaballs, int width, int height) {
    const char* prefix = std::getenv("RENDERBENCH_FRAME");
    if (!prefix || !*prefix) return;
    const char* name = !batched                   ? "PerDraw"
                       : metaballs == FullSize    ? "MetaballsFullSize"
                       : metaballs == Downsampled ? "MetaballsDownsampled"
                                                  : "Batched";
    std::string path = std::string(prefix) + "-" + name + ".png";
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3))
        std::fprintf(stderr, "RenderBench: cannot write %s\n", path.c_str());
}

void BM_RenderFrame(benchmark::State& state, bool batched, Metaballs metaballs = NoMetaballs) {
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
        auto gl = std::make_unique<GlBackend>();
        CountingBackend backend(*gl, batched);
        Scene scene("Bench");
        BuildArena(scene);
        if (metaballs != NoMetaballs) AddMetaballs(scene, metaballs);
        SceneRenderer renderer;
        renderer.levelOfDetail = batched;
        // Warm-up: the first frame uploads the paint canvas and sizes the
        // renderer's buffers.
        for (int i = 0; i < 3; ++i) renderer.Render(scene, backend, 720, 1280);
        glFinish();
        WriteFrame(batched, metaballs, 720, 1280);
        // The pixels shaded in a frame, overdraw included: the fill work,
        // counted by the driver and so the same on a busy machine as on an
        // idle one.
        const long long fragments =
            FragmentsShaded([&] { renderer.Render(scene, backend, 720, 1280); });
        long long allocationsBefore = BenchAllocations::Count();
        long long frames = 0;
        for (auto _ : state) {
            renderer.Render(scene, backend, 720, 1280);
            glFinish();  // the frame's real cost, not only its submission
            ++frames;
        }
        // Counted before the counters are set: each is a map node.
        long long allocations = BenchAllocations::Count() - allocationsBefore;
        state.counters["budget_ms"] = 16.7;
        state.counters["calls"] = static_cast<double>(backend.calls);
        state.counters["triangles"] = static_cast<double>(backend.frameTriangles);
        if (fragments >= 0) state.counters["fragments"] = static_cast<double>(fragments);
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(frames);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK_CAPTURE(BM_RenderFrame, PerDraw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, Batched, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, MetaballsFullSize, true, FullSize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, MetaballsDownsampled, true, Downsampled)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
