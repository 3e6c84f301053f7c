#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"

using namespace Platform;
using Kind = RecordingBackend::Kind;

namespace {
struct RenderFixture : ::testing::Test {
    Scene scene;
    RecordingBackend backend;
    SceneRenderer renderer;
    Camera* camera = nullptr;
    void SetUp() override {
        SceneObject& cam = scene.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }
    MeshRenderer& Mesh(const char* name, glm::vec3 at, Color color) {
        SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.GetMaterial().SetColor(Material::MainColor, color);
        return r;
    }
    void Render() { renderer.Render(scene, backend, 720, 1280); }
};
}  // namespace

TEST_F(RenderFixture, CameraLooksAlongPlusZLeftHanded) {
    FrameView view = SceneRenderer::ViewOf(*camera, 720, 1280);
    Render();
    glm::vec4 ahead = view.projection * view.view * glm::vec4(0, 0, 0, 1);
    EXPECT_GT(ahead.w, 0.0f) << "a point in front of the camera is in front";
    glm::vec4 right = view.projection * view.view * glm::vec4(1, 0, 0, 1);
    EXPECT_GT(right.x / right.w, 0.0f) << "+X is on the right of the picture";
    EXPECT_EQ(backend.view.clearColor, view.clearColor);
}

TEST_F(RenderFixture, OpaqueFirstThenTransparentFarToNear) {
    Mesh("NearGlass", {0, 0, 1}, Color(1, 0, 0, 0.5f));
    Mesh("FarGlass", {0, 0, 5}, Color(0, 1, 0, 0.5f));
    Mesh("Solid", {0, 0, 3}, Color(0, 0, 1, 1));
    Render();
    auto meshes = backend.Meshes();
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0].color, Color(0, 0, 1, 1));
    EXPECT_EQ(meshes[1].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(meshes[2].color, Color(1, 0, 0, 0.5f));
}

TEST_F(RenderFixture, MaterialPropertiesReachTheDraw) {
    auto& r = Mesh("Body", {0, 0, 0}, Color(0.5f, 1, 1, 1));
    r.GetMaterial().SetColor(Material::Tint, Color(1, 0.5f, 1, 1));
    r.GetMaterial().SetFloat(Material::Saturation, 1.2f);
    r.GetMaterial().SetColor(Material::TopColor, Color(1, 1, 0, 1));
    Render();
    MeshDraw d = backend.Meshes().at(0);
    EXPECT_EQ(d.color, Color(0.5f, 0.5f, 1, 1));
    EXPECT_FLOAT_EQ(d.saturation, 1.2f);
    EXPECT_GT(d.topBlend, 0.0f);
}

TEST_F(RenderFixture, HiddenThingsAreNotDrawn) {
    Mesh("Inactive", {0, 0, 0}, Color(1)).GetSceneObject().SetActive(false);
    Mesh("Disabled", {0, 0, 0}, Color(1)).SetEnabled(false);
    Mesh("Typo", {0, 0, 0}, Color(1)).mesh = "cube";
    Render();
    EXPECT_TRUE(backend.Meshes().empty());
}

TEST_F(RenderFixture, CharacterPartsShareOneMaterialAndCastAShadow) {
    SceneObject& body = scene.CreateObject("Unit");
    body.GetTransform().SetPosition({2, 0, 0});
    SceneObject& head = scene.CreateObject("Head", &body.GetTransform());
    head.GetTransform().SetLocalPosition({0, 1.5f, 0});
    auto& skin = body.AddComponent<SkinnedMeshRenderer>();
    skin.parts.resize(2);
    skin.parts[0].mesh = "capsule";
    skin.parts[1].mesh = "sphere";
    skin.parts[1].bone = &head.GetTransform();
    skin.GetMaterial().SetColor(Material::MainColor, Color(1, 0, 0, 1));
    Render();
    auto meshes = backend.Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[1].color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(meshes[1].model[3].y, 1.5f) << "a part follows its bone";
    auto shadow = std::find_if(backend.commands.begin(), backend.commands.end(),
                               [](const auto& c) { return c.kind == Kind::Shadow; });
    ASSERT_NE(shadow, backend.commands.end());
    EXPECT_NEAR(shadow->centre.x, 2.0f, 1e-4f);
}

TEST_F(RenderFixture, WithoutACameraTheFrameIsOnlyCleared) {
    camera->SetEnabled(false);
    Mesh("Box", {0, 0, 0}, Color(1));
    Render();
    EXPECT_TRUE(backend.commands.empty());
    EXPECT_EQ(backend.frames, 1);
}

TEST_F(RenderFixture, ParticlesAreBillboardsInTheirStartColourFarToNear) {
    // Two effects, the nearer one first in the scene; particles kept still.
    auto effect = [&](const char* name, float z, Color color) -> ParticleEffect& {
        SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition({0, 0, z});
        auto& e = o.AddComponent<ParticleEffect>();
        e.burstCount = 3;
        e.startSpeed = 0.0f;
        e.shapeRadius = 0.0f;
        e.gravity = 0.0f;
        e.SetStartColor(color);
        e.Clear();  // the burst it played on awake
        e.Play();
        return e;
    };
    effect("Near", 2, Color(1, 0, 0, 1));
    effect("Far", 8, Color(0, 0, 1, 1));
    effect("Hidden", 5, Color(0, 1, 0, 1)).SetEnabled(false);
    Render();
    auto batch = std::find_if(backend.commands.begin(), backend.commands.end(),
                              [](const auto& c) { return c.kind == Kind::Billboards; });
    ASSERT_NE(batch, backend.commands.end());
    const auto& b = batch->billboards;
    ASSERT_EQ(b.size(), 6u) << "a disabled effect draws nothing";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i].color, Color(0, 0, 1, 1)) << "far particles first";
        EXPECT_EQ(b[i + 3].color, Color(1, 0, 0, 1));
    }
    EXPECT_EQ(batch, backend.commands.end() - 1) << "particles come after every mesh";
}
