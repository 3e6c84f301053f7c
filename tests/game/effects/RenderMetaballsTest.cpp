/*
 * Checks the draw commands that the two metaball features add to a camera's frame. The fixture
 * builds a floor and a blob, the tests attach a feature to the renderer configuration, and Render
 * plays the frame into a RecordingBackend. Trace then turns the recorded commands into short
 * lines, so an expected frame reads as a list and a wrong order shows up as a differing line.
 * Settings are changed between renders, as the features pick them up when the frame is set up. The
 * last test needs no scene and calls CheckFields directly.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effects/RenderMetaballs.h"
#include "effects/RenderMetaballsScreenSpace.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"

using namespace Platform;
using Arena::RenderMetaballs;
using Arena::RenderMetaballsPass;
using Arena::RenderMetaballsScreenSpace;
using Kind = RecordingBackend::Kind;
using ::testing::ElementsAre;

namespace {

// The same number places the blob, hides it from the camera and selects it in BlobFilter; the
// three have to agree, or the blob is drawn twice or not at all.
constexpr int BlobLayer = 13;
// The colours double as names: Trace tells the meshes apart by exact comparison with these two, so
// another mesh in a test needs a different colour.
const Color FloorGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Color BlobRed{1.0f, 0.0f, 0.0f, 1.0f};

// Colour and depth of a target get different words, because a pass may sample either one and the
// expected lines must tell them apart.
std::string Source(const TextureSource& t) {
    switch (t.kind) {
        case TextureSource::Kind::SceneDepth:
            return "scene depth";
        case TextureSource::Kind::TargetColor:
            return fmt::format("colour {}", t.target);
        case TextureSource::Kind::TargetDepth:
            return fmt::format("depth {}", t.target);
        case TextureSource::Kind::None:
            break;
    }
    return "none";
}

// The frame's commands as lines; clearing an override that was not set is
// left out, it changes nothing, and so are scissors (tested on their own).
std::vector<std::string> Trace(const RecordingBackend& backend) {
    std::vector<std::string> lines;
    // Remembers whether the last override command named a shader, which decides if an empty one is
    // worth a line.
    bool overriding = false;
    for (const auto& c : backend.commands) {
        switch (c.kind) {
            case Kind::Mesh:
                lines.push_back(c.mesh.color == FloorGrey ? "mesh floor"
                                : c.mesh.color == BlobRed ? "mesh blob"
                                                          : "mesh other");
                break;
            case Kind::CreateTarget:
                lines.push_back(
                    fmt::format("create {} {}x{}{}", c.target, c.desc.width, c.desc.height,
                                c.desc.filter == TextureFilter::Bilinear ? " bilinear" : " point"));
                break;
            case Kind::ReleaseTarget:
                lines.push_back(fmt::format("release {}", c.target));
                break;
            case Kind::SetTarget:
                lines.push_back(fmt::format("target {}", c.target));
                break;
            case Kind::Clear:
                // Spells out which of the two buffers are cleared, so leaving out the depth
                // changes the line: "clear colour to ..." instead of "clear colour depth to ...".
                lines.push_back(fmt::format(
                    "clear{}{} to {}", c.clearColor ? " colour" : "", c.clearDepth ? " depth" : "",
                    c.color == Color(0, 0, 0, 0) ? "transparent black" : "something else"));
                break;
            case Kind::GlobalFloat:
                lines.push_back(fmt::format("{} = {}", c.name, c.value.x));
                break;
            case Kind::GlobalVector:
                lines.push_back(fmt::format("{} = ({}, {}, {}, {})", c.name, c.value.x, c.value.y,
                                            c.value.z, c.value.w));
                break;
            case Kind::GlobalTexture:
                lines.push_back(fmt::format("{} = {}", c.name, Source(c.texture)));
                break;
            case Kind::Blit:
                lines.push_back(
                    fmt::format("blit {} -> {} with {}", Source(c.texture), c.target, c.shader));
                break;
            case Kind::Override:
                // An empty shader name ends an override. After "override Effects/MetaballDepth" it
                // gives "own materials"; with no override active it gives no line.
                if (!c.shader.empty() || overriding)
                    lines.push_back(c.shader.empty() ? "own materials" : "override " + c.shader);
                overriding = !c.shader.empty();
                break;
            case Kind::Scissor:
                break;
            default:
                // Kinds without a case of their own still leave a line, so an unexpected command
                // breaks the exact comparisons instead of going unnoticed.
                lines.push_back("other");
                break;
        }
    }
    return lines;
}

// A camera over a grey floor (layer 0) and a red blob (the blob layer),
// and the renderer configuration that hides the blob layer from the
// camera's own draws.
struct MetaballFrame : ::testing::Test {
    Scene scene;
    RecordingBackend backend;
    SceneRenderer renderer;
    SceneObject* configuration = nullptr;

    void SetUp() override {
        SceneObject& cam = scene.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
        Mesh("Floor", 0, FloorGrey);
        Mesh("Blob", BlobLayer, BlobRed);
        configuration = &scene.CreateObject("Renderer");
        // With the layer hidden, a "mesh blob" line comes from a metaball pass and not from the
        // camera's own draws.
        configuration->AddComponent<RendererConfiguration>().HiddenLayers = {BlobLayer};
    }
    void Mesh(const char* name, int layer, Color color) {
        SceneObject& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.AddComponent<MeshRenderer>().GetMaterial().SetColor(Material::MainColor, color);
    }
    template <class Feature>
    Feature& AddFeature() {
        // The feature sits on the same object as the configuration, so deactivating that object
        // switches off both.
        auto& feature = configuration->AddComponent<Feature>();
        return feature;
    }
    void Render(int width = 1080, int height = 1920) {
        renderer.Render(scene, backend, width, height);
    }
};

FilterSettings BlobFilter() {
    FilterSettings filter;
    filter.Queue = RenderQueueType::Opaque;
    filter.Layers = {BlobLayer};
    return filter;
}

}  // namespace

// The small image is 1080/4 by 1920/4, that is 270x480, and targets 2 and 3 have the full size.
// The scene depth is copied into target 1 after the clear, which would wipe it, and before the
// blob is drawn, so the blob is drawn against the depth of the floor. The single blur reads 2 and
// writes 3, and the composite into the camera's image reads 3.
TEST_F(MetaballFrame, DownsampledBlobsAreDrawnSmallBlurredOnceAndComposedAfterTheOpaques) {
    auto& feature = AddFeature<RenderMetaballs>();
    feature.downsamplingAmount = 4;
    feature.settings.Event = RenderPassEvent::AfterOpaques;
    feature.settings.filterSettings = BlobFilter();
    Render(1080, 1920);
    const std::string blit = "Effects/MetaballComposite";
    EXPECT_THAT(
        Trace(backend),
        ElementsAre("create 1 270x480 bilinear", "create 2 1080x1920 bilinear",
                    "create 3 1080x1920 bilinear", "target 1", "target 0", "mesh floor",
                    // the pass
                    "target 1", "clear colour depth to transparent black",
                    "blit scene depth -> 1 with Hidden/BlitToDepth", "mesh blob", "target 2",
                    "clear colour depth to transparent black", "blit colour 1 -> 2 with " + blit,
                    "_Offsets = (1.5, 2, 2.5, 3)", "blit colour 2 -> 3 with Hidden/KawaseBlur",
                    "blit colour 3 -> 0 with " + blit, "target 0",
                    // the end of the camera's frame
                    "release 1", "release 2", "release 3"));
    // The releases in the trace are matched by the backend's own record: no target outlives the
    // frame.
    EXPECT_TRUE(backend.liveTargets.empty());
}

// The division drops the remainder: 1923/4 gives 480 and 1280/3 gives 426. For 10x7 by 16 both
// quotients are 0 and are raised to 1, as a target needs at least one pixel each way. An amount of
// 40 counts as 16, so 720x1280 becomes 45x80.
TEST_F(MetaballFrame, SmallImageSizeIsTheIntegerQuotientAndNeverEmpty) {
    struct Case {
        int width, height, amount, smallWidth, smallHeight;
    };
    const Case cases[] = {
        {1080, 1920, 4, 270, 480}, {1081, 1923, 4, 270, 480}, {720, 1280, 3, 240, 426},
        {720, 1280, 16, 45, 80},   {10, 7, 16, 1, 1},         {720, 1280, 1, 720, 1280},
        {720, 1280, 0, 720, 1280},  // no division by zero: the amount is at least 1
        {720, 1280, 40, 45, 80},    // and at most 16
    };
    auto& feature = AddFeature<RenderMetaballs>();
    feature.settings.filterSettings = BlobFilter();
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} x {} / {}", c.width, c.height, c.amount));
        EXPECT_EQ(RenderMetaballsPass::SmallSize(c.width, c.height, c.amount),
                  glm::ivec2(c.smallWidth, c.smallHeight));
    }
    // The pass reads the amount when the frame is set up.
    feature.downsamplingAmount = 3;
    // 1000/3 and 1001/3 both drop to 333, so rounding to nearest would show in the height, which
    // would become 334.
    Render(1000, 1001);
    ASSERT_EQ(backend.commands.front().kind, Kind::CreateTarget);
    EXPECT_EQ(backend.commands.front().desc.width, 333);
    EXPECT_EQ(backend.commands.front().desc.height, 333);
}

// The two images of the pair swap roles after each blur: the first reads 2 and writes 3, the
// second reads 3 and writes 2. An odd number of blurs therefore ends in 3 and an even number in 2,
// and the composite has to follow. The offset grows by one per blur from 1.5, so three blurs use
// 1.5, 2.5 and 3.5.
TEST_F(MetaballFrame, ScreenSpaceBlursBackAndForthAndComposesTheImageWrittenLast) {
    struct Case {
        int blurPasses;
        std::vector<std::string> blurs;
    };
    // Targets: 1 the depth image, 2 and 3 the pair.
    const Case cases[] = {
        {1,
         {"_Offset = 1.5", "blit colour 2 -> 3 with Hidden/KawaseBlur",
          "blit colour 3 -> 0 with Effects/MetaballComposite"}},
        {3,
         {"_Offset = 1.5", "blit colour 2 -> 3 with Hidden/KawaseBlur", "_Offset = 2.5",
          "blit colour 3 -> 2 with Hidden/KawaseBlur", "_Offset = 3.5",
          "blit colour 2 -> 3 with Hidden/KawaseBlur",
          "blit colour 3 -> 0 with Effects/MetaballComposite"}},
        {2,
         {"_Offset = 1.5", "blit colour 2 -> 3 with Hidden/KawaseBlur", "_Offset = 2.5",
          "blit colour 3 -> 2 with Hidden/KawaseBlur",
          "blit colour 2 -> 0 with Effects/MetaballComposite"}},
        // Always at least one blur.
        {0,
         {"_Offset = 1.5", "blit colour 2 -> 3 with Hidden/KawaseBlur",
          "blit colour 3 -> 0 with Effects/MetaballComposite"}},
    };
    auto& feature = AddFeature<RenderMetaballsScreenSpace>();
    feature.FilterSettings = BlobFilter();
    feature.BlurDistance = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("BlurPasses {}", c.blurPasses));
        feature.BlurPasses = c.blurPasses;
        // Restarts the numbering of targets, so the expected lines can use 1, 2 and 3 in each case
        // although all cases share one backend.
        backend.nextTarget = 1;
        Render(720, 1280);
        // The part in front of the blurs is the same for all cases. The case's own lines and the
        // common ending are appended below to make the whole frame.
        std::vector<std::string> expected = {
            "create 1 720x1280 bilinear", "create 2 720x1280 bilinear",
            "create 3 720x1280 bilinear", "target 2", "target 0", "mesh floor",
            // the depth pass first
            "target 1", "clear colour depth to transparent black", "override Effects/MetaballDepth",
            "mesh blob", "own materials", "target 0",
            // then the blobs at full size, both images of the pair cleared
            "target 3", "clear colour depth to transparent black", "target 2",
            "clear colour depth to transparent black",
            "blit scene depth -> 2 with Hidden/BlitToDepth", "mesh blob",
            "_BlurDepthTex = colour 1", "_BlurDistance = 0.25"};
        expected.insert(expected.end(), c.blurs.begin(), c.blurs.end());
        expected.insert(expected.end(), {"target 0", "release 1", "release 2", "release 3"});
        EXPECT_EQ(Trace(backend), expected);
    }
}

TEST_F(MetaballFrame, PassRunsAtTheConfiguredPointOfTheFrame) {
    auto& feature = AddFeature<RenderMetaballsScreenSpace>();
    feature.FilterSettings = BlobFilter();
    // A see-through pane drawn by the camera itself, after the opaques.
    Mesh("Pane", 0, Color(0, 0, 1, 0.5f));
    // Takes a fresh trace on each call, so it judges the latest Render. Both searches run over the
    // same list, and the smaller iterator is the earlier command.
    auto firstComposite = [&] {
        auto lines = Trace(backend);
        auto composite = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.ends_with("-> 0 with Effects/MetaballComposite");
        });
        auto pane = std::find(lines.begin(), lines.end(), "mesh other");
        return composite < pane;
    };
    feature.Event = RenderPassEvent::BeforeTransparents;
    Render();
    EXPECT_TRUE(firstComposite()) << "composed before the transparent pane";
    feature.Event = RenderPassEvent::AfterTransparents;
    Render();
    EXPECT_FALSE(firstComposite()) << "composed over the transparent pane";
}

// Deactivating the object removes the hidden layers together with the feature, so the camera draws
// the blob itself, after the floor.
TEST_F(MetaballFrame, WithoutTheConfigurationTheCameraDrawsEveryLayerAndNoPassRuns) {
    AddFeature<RenderMetaballs>().settings.filterSettings = BlobFilter();
    configuration->SetActive(false);
    Render();
    EXPECT_THAT(Trace(backend), ElementsAre("mesh floor", "mesh blob"));
}

TEST_F(MetaballFrame, DisabledFeatureAddsNoPass) {
    auto& feature = AddFeature<RenderMetaballs>();
    feature.settings.filterSettings = BlobFilter();
    // The configuration object stays active here, unlike in the test above, so its hidden layers
    // still apply and nothing draws the blob.
    feature.SetEnabled(false);
    Render();
    EXPECT_THAT(Trace(backend), ElementsAre("mesh floor")) << "the blob layer stays hidden";
}

TEST_F(MetaballFrame, WorkIsLimitedToTheBlobsAndNothingIsDoneWithoutThem) {
    auto& screenSpace = AddFeature<RenderMetaballsScreenSpace>();
    screenSpace.FilterSettings = BlobFilter();
    auto& downsampled = AddFeature<RenderMetaballs>();
    downsampled.settings.filterSettings = BlobFilter();
    // The blob, a unit box 10 m ahead, covers a small middle part of the image.
    Render(720, 1280);
    std::vector<glm::vec4> areas;
    for (const auto& c : backend.commands)
        if (c.kind == Kind::Scissor && c.value != FullArea) areas.push_back(c.value);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(areas.empty());
    for (const glm::vec4& a : areas) {
        // x and y are the lower edges and z and w the upper ones, as fractions of the image. Edges
        // on both sides of 0.5 mean that the area contains the centre, where the blob is. An area
        // from 0.4 to 0.6 both ways would cover 0.2 * 0.2 = 0.04 of the image, well below the
        // limit of 0.25.
        EXPECT_LT(a.x, 0.5f);
        EXPECT_LT(a.y, 0.5f);
        EXPECT_GT(a.z, 0.5f);
        EXPECT_GT(a.w, 0.5f);
        EXPECT_LT((a.z - a.x) * (a.w - a.y), 0.25f) << "a small part of the image";
    }

    // Without anything on the blob layer the camera's image is left alone.
    scene.Find("Blob")->SetActive(false);
    Render(720, 1280);
    // Both features are still enabled, so the lack of blits and clears comes from the empty layer
    // alone.
    for (const auto& c : backend.commands) {
        EXPECT_NE(c.kind, Kind::Blit);
        EXPECT_NE(c.kind, Kind::Clear);
    }
    EXPECT_TRUE(backend.liveTargets.empty());
}

// CheckFields reports problems by field path, with the index for list elements, and the order of
// the reports is part of the check. In the second half layer 13 is valid and must not be reported,
// while 16 blur passes and a distance of 1.5 must be.
TEST(RenderMetaballsCheck, OutOfRangeValuesAndUnknownShadersAreNamed) {
    RenderMetaballs downsampled;
    downsampled.downsamplingAmount = 0;
    downsampled.blitMaterial.shader = "Effects/NoSuchShader";
    downsampled.settings.filterSettings.Layers = {40};
    std::vector<FieldProblem> problems;
    downsampled.CheckFields(problems);
    std::vector<std::string> fields;
    for (const auto& p : problems) fields.push_back(p.field);
    EXPECT_THAT(fields, ElementsAre("downsamplingAmount", "blitMaterial.shader",
                                    "settings.filterSettings.Layers[0]"));

    RenderMetaballsScreenSpace screenSpace;
    screenSpace.BlurPasses = 16;
    screenSpace.BlurDistance = 1.5f;
    screenSpace.FilterSettings.Layers = {13};
    // Both checks fill the same list, so it is emptied to judge the second one by its own reports.
    problems.clear();
    screenSpace.CheckFields(problems);
    fields.clear();
    for (const auto& p : problems) fields.push_back(p.field);
    EXPECT_THAT(fields, ElementsAre("BlurPasses", "BlurDistance"));
}
