/*
 * Renders small scenes into a recording backend and checks the order, target and material of the
 * commands that come out. The fixture builds a camera and a renderer configuration with one
 * feature, whose pass draws a filtered set of objects into its own target; tests add meshes or
 * particles, set the filter or pass event, call Render and read the recorded commands. The pass
 * and the fixture share a log that shows when each pass callback ran. The remaining tests need no
 * scene: they look up shaders by name, including one that fails to load, and reuse a property
 * block.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

using namespace Platform;
using Kind = RecordingBackend::Kind;
using ::testing::ElementsAre;

namespace {

constexpr int PassLayer = 5;

// A pass that draws its filter into a target of its own and leaves that
// target and an override material set, as a careless pass might.
class DrawingPass final : public RenderPass {
public:
    FilterSettings filter;
    ShaderMaterial leftOver{"Effects/MetaballDepth"};
    // Holds the id from the latest setup and is not reset on cleanup, so DrawnByPass can still
    // match it once the frame is over.
    RenderTargetId target = CameraTarget;
    // Must be set before the first Render, because every callback dereferences it; SetUp points it
    // at the fixture's log.
    std::vector<std::string>* log = nullptr;

    void OnCameraSetup(RenderContext& context) override {
        target = context.Backend().CreateRenderTarget(context.CameraTargetDesc());
        log->push_back("setup");
    }
    void Execute(RenderContext& context) override {
        log->push_back(fmt::format("execute at {}", NameOf(renderPassEvent)));
        context.Backend().SetRenderTarget(target);
        context.DrawRenderers(filter, nullptr);
        // Left set on purpose: the frame has to go back to the camera's target and materials by
        // itself. The backend gets an address, so the material is a member that outlives this
        // call.
        context.Backend().SetOverrideMaterial(&leftOver);
    }
    void OnCameraCleanup(RenderContext& context) override {
        context.Backend().ReleaseRenderTarget(target);
        log->push_back("cleanup");
    }
};

// Hands out a pointer to its own member, so the pass lives as long as the feature and a test can
// change its filter or event between frames.
class DrawingFeature final : public RenderFeature {
public:
    DrawingPass pass;
    void AddRenderPasses(std::vector<RenderPass*>& passes) override { passes.push_back(&pass); }
};

struct PipelineFrame : ::testing::Test {
    Scene scene;
    RecordingBackend backend;
    SceneRenderer renderer;
    DrawingFeature* feature = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        SceneObject& cam = scene.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        SceneObject& config = scene.CreateObject("Renderer");
        // The layer the pass draws is hidden from the camera's own draws, so a mesh on it shows up
        // through the pass alone.
        config.AddComponent<RendererConfiguration>().HiddenLayers = {PassLayer};
        feature = &config.AddComponent<DrawingFeature>();
        feature->pass.log = &log;
        feature->pass.filter.Layers = {PassLayer};
    }
    MeshRenderer& Mesh(int layer, Color color, glm::vec3 at = {0, 0, 0}) {
        SceneObject& o = scene.CreateObject("Mesh");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        // Alpha decides how the tests class a mesh: below 1 counts as transparent, 1 as opaque.
        r.GetMaterial().SetColor(Material::MainColor, color);
        return r;
    }
    ParticleEffect& Particles(int layer, int count) {
        SceneObject& o = scene.CreateObject("Particles");
        o.SetLayer(layer);
        auto& effect = o.AddComponent<ParticleEffect>();
        effect.Clear();  // nothing of the burst it played when added
        for (int i = 0; i < count; ++i) effect.MutableParticles().push_back(Particle{});
        return effect;
    }
    void Render() { renderer.Render(scene, backend, 720, 1280); }
    // What was drawn while the pass's target was current: "opaque",
    // "transparent" (meshes by alpha) or "particles".
    std::vector<std::string> DrawnByPass() const {
        std::vector<std::string> drawn;
        // A target stays current until the next SetTarget, so the flag carries over to the draws
        // that follow. Call this after a Render with the feature enabled: before any setup the
        // pass's target equals CameraTarget, and the camera's draws would match.
        bool inPass = false;
        for (const auto& c : backend.commands) {
            if (c.kind == Kind::SetTarget) inPass = c.target == feature->pass.target;
            if (!inPass) continue;
            if (c.kind == Kind::Mesh)
                drawn.push_back(c.mesh.color.a < 1.0f ? "transparent" : "opaque");
            if (c.kind == Kind::Billboards) drawn.push_back("particles");
        }
        return drawn;
    }
};

}  // namespace

// The scene stays the same while the filter changes, so each difference in the result comes from
// the queue or the pass names. The objects on layer 0 would show as extra entries if the layer
// mask were ignored.
TEST_F(PipelineFrame, FilterPicksTheQueueLayersAndShaderPasses) {
    Mesh(PassLayer, Color(1, 0, 0, 1));
    Mesh(PassLayer, Color(0, 1, 0, 0.5f));
    Particles(PassLayer, 2);
    Mesh(0, Color(1, 1, 1, 1));  // another layer: never the pass's
    Particles(0, 2);
    struct Case {
        RenderQueueType queue;
        std::vector<std::string> passNames;
        std::vector<std::string> drawn;
    };
    // An empty name list lets everything in the queue through. With names given, the mesh answers
    // to "Lit" and the particles to "Unlit": Transparent with "Unlit" drops the glass mesh and
    // keeps the particles, while Opaque with "Unlit" leaves nothing.
    const Case cases[] = {
        {RenderQueueType::Opaque, {}, {"opaque"}},
        {RenderQueueType::Transparent, {}, {"transparent", "particles"}},
        {RenderQueueType::Transparent, {"Unlit"}, {"particles"}},
        {RenderQueueType::Transparent, {"Lit"}, {"transparent"}},
        {RenderQueueType::Opaque, {"Unlit"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("queue {}, {} pass names", NameOf(c.queue), c.passNames.size()));
        feature->pass.filter.Queue = c.queue;
        feature->pass.filter.PassNames = c.passNames;
        Render();
        EXPECT_EQ(DrawnByPass(), c.drawn);
    }
}

TEST_F(PipelineFrame, HiddenLayersAreLeftOutOfTheCameraDraws) {
    Mesh(PassLayer, Color(1, 0, 0, 1));
    Mesh(PassLayer, Color(0, 1, 0, 0.5f));
    Particles(PassLayer, 2);
    Mesh(0, Color(0, 0, 1, 1));
    // With the feature off no pass draws the hidden layer, so whatever is recorded comes from the
    // camera. Of the four objects only the blue mesh on layer 0 may appear.
    feature->SetEnabled(false);
    Render();
    std::vector<Color> drawn;
    for (const auto& c : backend.commands) {
        if (c.kind == Kind::Mesh) drawn.push_back(c.mesh.color);
        EXPECT_NE(c.kind, Kind::Billboards) << "particles of a hidden layer";
    }
    EXPECT_THAT(drawn, ElementsAre(Color(0, 0, 1, 1)));
}

TEST_F(PipelineFrame, EachPassRunsOnceAtItsPointAndTheFrameGoesOnInTheCameraImage) {
    Mesh(PassLayer, Color(1, 0, 0, 1));
    // The pass's mesh is opaque, so an alpha below 1 is enough to tell this one apart in the
    // commands.
    Mesh(0, Color(0, 0, 1, 0.5f), {0, 0, 2});  // the camera's own transparent mesh
    const RenderPassEvent points[] = {RenderPassEvent::BeforeOpaques, RenderPassEvent::AfterOpaques,
                                      RenderPassEvent::BeforeTransparents,
                                      RenderPassEvent::AfterTransparents};
    for (RenderPassEvent point : points) {
        SCOPED_TRACE(NameOf(point));
        // The log gathers entries across frames; without this the second point would see the first
        // one's three entries as well.
        log.clear();
        feature->pass.renderPassEvent = point;
        Render();
        EXPECT_THAT(log, ElementsAre("setup", "execute at " + NameOf(point), "cleanup"));
        // The camera's transparent mesh goes to the camera image, with its own material.
        RenderTargetId target = CameraTarget;
        // Target and override are replayed as running state, since a draw uses whatever was set
        // last before it. For the points ahead of the transparent draws, this catches the pass's
        // leftovers reaching the camera's mesh.
        std::string overrideShader;
        for (const auto& c : backend.commands) {
            if (c.kind == Kind::SetTarget) target = c.target;
            if (c.kind == Kind::Override) overrideShader = c.shader;
            if (c.kind == Kind::Mesh && c.mesh.color.a < 1.0f) {
                EXPECT_EQ(target, CameraTarget);
                EXPECT_EQ(overrideShader, "");
            }
        }
        EXPECT_TRUE(backend.liveTargets.empty()) << "released at the end of the camera frame";
    }
}

TEST_F(PipelineFrame, EffectWithAShaderIsOneShadedSquareWithItsBlock) {
    // Starts empty so that the two particles placed by hand are the only ones that shape the
    // bounds.
    ParticleEffect& effect = Particles(0, 0);
    for (glm::vec3 at : {glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0)}) {
        Particle p;
        p.position = at;
        p.size = 0.5f;
        effect.MutableParticles().push_back(p);
    }
    auto& particleRenderer = effect.GetSceneObject().AddComponent<ParticleRenderer>();
    particleRenderer.material.shader = "Effects/MetaballParticles";
    particleRenderer.boundsPadding = 0.25f;
    ShaderProperties block;
    block.SetInt("_NumParticles", 2);
    particleRenderer.SetPropertyBlock(&block);
    Render();
    // These point into backend.commands, so they hold only until that list changes, for example by
    // another Render.
    std::vector<const RecordingBackend::Command*> shaded;
    for (const auto& c : backend.commands) {
        EXPECT_NE(c.kind, Kind::Billboards);
        if (c.kind == Kind::Shaded) shaded.push_back(&c);
    }
    ASSERT_EQ(shaded.size(), 1u);
    EXPECT_EQ(shaded[0]->shader, "Effects/MetaballParticles");
    // The size counts in full at each end, not by half: 1 from the centre to a particle, plus 0.5,
    // plus 0.25 gives a radius of 1.75.
    EXPECT_EQ(shaded[0]->centre, glm::vec3(0, 0, 0));
    // Two metres apart, half a metre particles, a quarter metre each side.
    EXPECT_FLOAT_EQ(shaded[0]->radius * 2.0f, 2.0f + 1.0f + 0.5f);
    ASSERT_NE(shaded[0]->properties.Find("_NumParticles"), nullptr);
    EXPECT_EQ(shaded[0]->properties.Find("_NumParticles")->intValue, 2);
}

TEST(ShaderAssets, PassShadersAreFoundByNameAndAMissingOneIsNamed) {
    for (const char* name : {"Hidden/KawaseBlur", "Hidden/BlitToDepth"}) {
        const Shader* shader = Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->Name(), name);
        EXPECT_NE(shader->FragmentSource().find("#version 330"), std::string::npos);
    }
    EXPECT_NE(Shader::Problem("Hidden/NoSuchShader").find("no shader \"Hidden/NoSuchShader\""),
              std::string::npos);
    EXPECT_EQ(Shader::Problem("Hidden/KawaseBlur"), "");
}

// The second Find must fail as quietly as the first succeeds in reporting: two lookups, one logged
// error. Problem still gives the reason afterwards.
TEST(ShaderAssets, SourceThatCannotBeReadFailsTheLoadWithOneErrorNamingIt) {
    TestSupport::TempDir dir;
    dir.Write("Shaders/Broken.json",
              R"({"type": "Shader", "vertex": "Shaders/Hidden/FullScreen.vert",
                  "fragment": "Shaders/Missing.frag"})");
    dir.Write("Shaders/Hidden/FullScreen.vert", "#version 330 core\nvoid main() {}\n");
    // Declared after dir, so it is destroyed first, while the directory still exists.
    TestSupport::ScopedAssetsRoot root(dir.Path());
    // Drops what earlier tests loaded, so the lookups below read from the temporary root. The
    // Clear at the end keeps this test's results from reaching later ones.
    Resources::Clear();
    TestSupport::LogCapture log;
    EXPECT_EQ(Shader::Find("Broken"), nullptr);
    EXPECT_EQ(Shader::Find("Broken"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u) << "logged once";
    EXPECT_NE(log.Errors()[0].find("[Shaders/Broken.json] fragment"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("Shaders/Missing.frag"), std::string::npos);
    EXPECT_NE(Shader::Problem("Broken").find("Shaders/Missing.frag"), std::string::npos);
    Resources::Clear();
}

TEST(ShaderPropertiesBlock, ValuesAreOverwrittenInPlaceAndClearedForReuse) {
    ShaderProperties block;
    const float sizes[] = {1, 2, 3};
    block.SetFloatArray("_ParticlesSize", sizes);
    block.SetInt("_NumParticles", 3);
    block.SetInt("_NumParticles", 2);
    // Three sets but two entries: the second SetInt replaces the value under its name instead of
    // adding another.
    EXPECT_EQ(block.Entries().size(), 2u);
    EXPECT_EQ(block.Find("_NumParticles")->intValue, 2);
    // Only the address is kept for comparison. Clear hides the entry from Find but keeps its
    // buffer, and two floats fit where three were, so the next set needs no new allocation.
    const float* storage = block.Find("_ParticlesSize")->floats.data();
    block.Clear();
    EXPECT_EQ(block.Find("_ParticlesSize"), nullptr);
    block.SetFloatArray("_ParticlesSize", std::span(sizes, 2));
    EXPECT_EQ(block.Find("_ParticlesSize")->floats.data(), storage) << "storage kept";
    EXPECT_EQ(block.Find("_ParticlesSize")->floats.size(), 2u);
}
