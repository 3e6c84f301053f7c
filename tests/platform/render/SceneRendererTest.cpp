#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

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
    // The team colouring writes the team colour into "_MainColor" and
    // "_Tint" alike: the body shows that colour, not its square.
    const Color team(0.05f, 0.35f, 0.85f, 1);
    auto& r = Mesh("Body", {0, 0, 0}, team);
    r.GetMaterial().SetColor(Material::Tint, team);
    r.GetMaterial().SetFloat(Material::Saturation, 1.2f);
    r.GetMaterial().SetColor(Material::TopColor, Color(1, 1, 0, 1));
    Render();
    MeshDraw d = backend.Meshes().at(0);
    EXPECT_EQ(d.color, team);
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
    auto headPart = std::find_if(meshes.begin(), meshes.end(),
                                 [](const MeshDraw& d) { return d.mesh == PrimitiveMesh::Sphere; });
    ASSERT_NE(headPart, meshes.end());
    EXPECT_EQ(headPart->color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(headPart->model[3].y, 1.5f) << "a part follows its bone";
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

namespace {
// A crowd of characters of two parts each (a capsule body, a sphere head on
// a bone), in colours of their own, `spacing` apart along +Z from `first`.
struct Crowd {
    std::vector<SkinnedMeshRenderer*> bodies;
};
Crowd AddCrowd(Scene& scene, int count, glm::vec3 first, glm::vec3 spacing) {
    Crowd crowd;
    for (int i = 0; i < count; ++i) {
        SceneObject& body = scene.CreateObject("Unit");
        body.GetTransform().SetPosition(first + spacing * static_cast<float>(i));
        SceneObject& head = scene.CreateObject("Head", &body.GetTransform());
        head.GetTransform().SetLocalPosition({0, 1.5f, 0});
        auto& skin = body.AddComponent<SkinnedMeshRenderer>();
        skin.parts.resize(2);
        skin.parts[0].mesh = "capsule";
        skin.parts[0].scale = {0.5f, 0.5f, 0.5f};
        skin.parts[1].mesh = "sphere";
        skin.parts[1].bone = &head.GetTransform();
        skin.parts[1].scale = glm::vec3(0.4f);
        skin.GetMaterial().SetColor(
            Material::MainColor,
            Color(static_cast<float>(i) / static_cast<float>(count), 0.5f, 0.25f, 1));
        crowd.bodies.push_back(&skin);
    }
    return crowd;
}
}  // namespace

TEST_F(RenderFixture, ACrowdIsDrawnInOneCallPerMeshKindWithEveryPartsOwnColourAndPlace) {
    // Close enough that every character is at full detail.
    AddCrowd(scene, 12, {-3, 0, 2}, {0.5f, 0, 0});
    Mesh("Wall", {0, 0, 8}, Color(0.3f, 0.3f, 0.3f, 1));
    Mesh("Glass", {0, 0, 4}, Color(1, 1, 1, 0.5f));
    Render();
    // Capsules, spheres, the wall's box, then the glass on its own.
    EXPECT_EQ(backend.meshCalls, 4);
    EXPECT_EQ(backend.shadowCalls, 1) << "every shadow in one call";

    // Each part is drawn once, with its character's colour at its own place,
    // and each call holds one mesh kind.
    std::set<std::tuple<int, float, float, float>> drawn;
    for (const MeshDraw& d : backend.Meshes())
        if (d.color.a == 1.0f && d.mesh != PrimitiveMesh::Box)
            drawn.insert({static_cast<int>(d.mesh), d.color.r, d.model[3].x, d.model[3].y});
    EXPECT_EQ(drawn.size(), 24u);
    for (int i = 0; i < 12; ++i) {
        float r = static_cast<float>(i) / 12.0f, x = -3 + 0.5f * static_cast<float>(i);
        EXPECT_EQ(drawn.count({static_cast<int>(PrimitiveMesh::Capsule), r, x, 0.0f}), 1u) << i;
        EXPECT_EQ(drawn.count({static_cast<int>(PrimitiveMesh::Sphere), r, x, 1.5f}), 1u) << i;
    }
    auto meshes = backend.Meshes();
    EXPECT_EQ(meshes.back().color, Color(1, 1, 1, 0.5f)) << "see-through meshes come last";

    auto shadows = std::count_if(backend.commands.begin(), backend.commands.end(),
                                 [](const auto& c) { return c.kind == Kind::Shadow; });
    EXPECT_EQ(shadows, 12);
}

TEST_F(RenderFixture, CharactersFarAwayAreCoarserAndCloseOnesAtFullDetail) {
    // One character near the camera, one far down the view.
    auto near = AddCrowd(scene, 1, {0, 0, -5}, {});
    auto far = AddCrowd(scene, 1, {0, 0, 400}, {});
    auto detailsOf = [&](Color color) {
        std::set<MeshDetail> details;
        for (const MeshDraw& d : backend.Meshes())
            if (d.color == color) details.insert(d.detail);
        return details;
    };
    Color nearColor = near.bodies[0]->GetMaterial().GetColor(Material::MainColor);
    far.bodies[0]->GetMaterial().SetColor(Material::MainColor, Color(0, 1, 0, 1));
    Render();
    EXPECT_EQ(detailsOf(nearColor), std::set<MeshDetail>{MeshDetail::Full});
    EXPECT_EQ(detailsOf(Color(0, 1, 0, 1)), std::set<MeshDetail>{MeshDetail::Low})
        << "every part of a far body is coarse";

    renderer.levelOfDetail = false;
    Render();
    EXPECT_EQ(detailsOf(Color(0, 1, 0, 1)), std::set<MeshDetail>{MeshDetail::Full});
}

TEST_F(RenderFixture, DetailFollowsTheSizeOnScreen) {
    // A ball of 0.25 m radius through a 60 degree camera on a 1280 pixel
    // tall drawable is 277 / d pixels in radius at d metres: full detail to
    // about 32 m, medium to 70 m, low beyond.
    camera->fieldOfView = 60.0f;
    FrameView view = SceneRenderer::ViewOf(*camera, 720, 1280);
    struct Case {
        float z;
        MeshDetail expected;
    };
    // The camera stands at z = -10.
    for (Case c : {Case{-10.0f, MeshDetail::Full}, Case{-9.9f, MeshDetail::Full},
                   Case{-30.0f, MeshDetail::Full}, Case{5.0f, MeshDetail::Full},
                   Case{20.0f, MeshDetail::Full}, Case{40.0f, MeshDetail::Medium},
                   Case{100.0f, MeshDetail::Low}})
        EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, c.z}, 0.25f), c.expected) << c.z;

    // Orthographic: the size does not change with the distance.
    camera->orthographic = true;
    camera->orthographicSize = 5.0f;
    view = SceneRenderer::ViewOf(*camera, 720, 1280);
    EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, 300}, 0.25f), MeshDetail::Full);
    EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, 300}, 0.01f), MeshDetail::Low);
}
