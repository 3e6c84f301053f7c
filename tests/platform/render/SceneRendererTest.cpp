#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>
#include <tuple>

#include "platform/render/Camera.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/PrimitiveMesh.h"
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
    // about 18 m, fine to 32 m, medium to 70 m, low beyond.
    camera->fieldOfView = 60.0f;
    FrameView view = SceneRenderer::ViewOf(*camera, 720, 1280);
    struct Case {
        float z;
        MeshDetail expected;
    };
    // The camera stands at z = -10.
    for (Case c : {Case{-10.0f, MeshDetail::Full}, Case{-9.9f, MeshDetail::Full},
                   Case{-30.0f, MeshDetail::Full}, Case{5.0f, MeshDetail::Full},
                   Case{20.0f, MeshDetail::Fine}, Case{40.0f, MeshDetail::Medium},
                   Case{100.0f, MeshDetail::Low}})
        EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, c.z}, 0.25f), c.expected) << c.z;

    // Orthographic: the size does not change with the distance.
    camera->orthographic = true;
    camera->orthographicSize = 5.0f;
    view = SceneRenderer::ViewOf(*camera, 720, 1280);
    EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, 300}, 0.25f), MeshDetail::Full);
    EXPECT_EQ(SceneRenderer::DetailFor(view, {0, 0, 300}, 0.01f), MeshDetail::Low);
}

namespace {

// Where a point of a unit primitive's mesh would lie on the true surface:
// pushed out from the axis (or the centre) onto the curve.
glm::vec3 OntoSurface(PrimitiveMesh mesh, glm::vec3 p) {
    glm::vec3 from(0.0f);
    if (mesh == PrimitiveMesh::Capsule) from.y = std::clamp(p.y, -0.5f, 0.5f);
    if (mesh == PrimitiveMesh::Cylinder) from.y = p.y;
    glm::vec3 out = p - from;
    return glm::length(out) < 1e-6f ? p : from + 0.5f * glm::normalize(out);
}

// The widest gap on screen, in pixels, between a primitive's mesh at
// `detail` and its true shape: every edge's midpoint against the surface
// point behind it (edges across a cylinder's flat cap lie on the cap).
float WidestGapInPixels(const FrameView& view, PrimitiveMesh mesh, MeshDetail detail,
                        const glm::mat4& model) {
    MeshData m = BuildPrimitiveMesh(mesh, detail);
    glm::mat4 toClip = view.projection * view.view * model;
    auto pixel = [&](glm::vec3 p) {
        glm::vec4 c = toClip * glm::vec4(p, 1.0f);
        return glm::vec2(c) / c.w * 0.5f * glm::vec2(view.width, view.height);
    };
    float widest = 0.0f;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            glm::vec3 a = m.vertices[m.indices[t + e]].position,
                      b = m.vertices[m.indices[t + (e + 1) % 3]].position;
            auto onRim = [](glm::vec3 p) { return glm::length(glm::vec2(p.x, p.z)) > 0.49f; };
            if (mesh == PrimitiveMesh::Cylinder && (!onRim(a) || !onRim(b))) continue;
            glm::vec3 mid = 0.5f * (a + b);
            widest = std::max(widest, glm::distance(pixel(mid), pixel(OntoSurface(mesh, mid))));
        }
    }
    return widest;
}

}  // namespace

TEST_F(RenderFixture, ChosenDetailStaysWithinHalfAPixelOfTheTrueShape) {
    // Measured on the meshes themselves (every edge, diagonals too), so a
    // shape judged by the wrong radius (a tall ball by its width, a limb's
    // caps by its girth) shows as a gap wider than the limit.
    camera->fieldOfView = 55.0f;
    FrameView view = SceneRenderer::ViewOf(*camera, 720, 1280);
    struct Case {
        PrimitiveMesh mesh;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {PrimitiveMesh::Sphere, glm::vec3(0.42f)},        // a head
        {PrimitiveMesh::Sphere, {0.2f, 0.9f, 0.2f}},      // tall and thin
        {PrimitiveMesh::Sphere, {0.9f, 0.15f, 0.9f}},     // a flat disc
        {PrimitiveMesh::Capsule, {0.2f, 0.27f, 0.2f}},    // a leg
        {PrimitiveMesh::Capsule, {0.46f, 0.24f, 0.34f}},  // hips
        {PrimitiveMesh::Capsule, {0.15f, 1.2f, 0.15f}},   // a long pole with long caps
        {PrimitiveMesh::Cylinder, {0.5f, 0.1f, 0.5f}},    // a coin
        {PrimitiveMesh::Cylinder, {0.1f, 1.0f, 0.1f}},    // a stick
    };
    // Standing in front of the camera at z = -10, lying on its side, and
    // turned, near to far.
    const glm::quat poses[] = {
        glm::quat(1, 0, 0, 0), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)),
        glm::angleAxis(glm::radians(40.0f), glm::normalize(glm::vec3(1, 1, 0)))};
    std::set<MeshDetail> chosen;
    for (const Case& c : cases) {
        for (const glm::quat& pose : poses) {
            for (float z : {-7.0f, -2.0f, 5.0f, 15.0f, 30.0f, 60.0f, 120.0f}) {
                glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.4f, -0.3f, z)) *
                                  glm::mat4_cast(pose) * glm::scale(glm::mat4(1.0f), c.scale);
                MeshDetail detail = SceneRenderer::DetailFor(view, c.mesh, model);
                chosen.insert(detail);
                if (detail == MeshDetail::Full) continue;  // as fine as there is
                EXPECT_LE(WidestGapInPixels(view, c.mesh, detail, model), 0.45f)
                    << PrimitiveMeshName(c.mesh) << " scaled " << c.scale.x << " " << c.scale.y
                    << " " << c.scale.z << " at z " << z << " detail " << static_cast<int>(detail);
            }
        }
    }
    EXPECT_EQ(chosen.size(), static_cast<std::size_t>(MeshDetailCount))
        << "near to far, every level is used";

    // Shapes that look the same at every level stay at full detail.
    for (PrimitiveMesh flat : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Quad})
        EXPECT_EQ(
            SceneRenderer::DetailFor(view, flat, glm::translate(glm::mat4(1.0f), {0, 0, 300})),
            MeshDetail::Full);
}
