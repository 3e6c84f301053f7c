#include <gtest/gtest.h>

#include "platform/render/PaintSurface.h"
#include "platform/scene/Scene.h"

using namespace Platform;

namespace {
struct PaintFixture : ::testing::Test {
    Scene scene;
    PaintSurface* floor = nullptr;
    void SetUp() override {
        SceneObject& o = scene.CreateObject("Floor");
        o.GetTransform().SetPosition({0, 1, 0});
        floor = &o.AddComponent<PaintSurface>();
        floor->resolution = 64;
    }
};
}  // namespace

TEST_F(PaintFixture, SplatPaintsTheSurfaceUnderThePoint) {
    const Color blue(0, 0, 1, 1);
    EXPECT_TRUE(Paint::Splat(scene, {2, 1.3f, 2}, 0.5f, blue));
    EXPECT_NEAR(floor->PaintAt({2, 1, 2}).b, 1.0f, 0.02f);
    EXPECT_EQ(floor->PaintAt({-2, 1, -2}).a, 0.0f) << "paint stays where it landed";
    EXPECT_EQ(floor->Splats().back().position.y, 1.0f) << "the splat lies on the face";
}

TEST_F(PaintFixture, SplatMissesOutsideTheFootprintOrFarAbove) {
    EXPECT_FALSE(Paint::Splat(scene, {6, 1, 0}, 0.5f, Color(1)));
    EXPECT_FALSE(Paint::Splat(scene, {0, 5, 0}, 0.5f, Color(1)));
    EXPECT_EQ(floor->SplatCount(), 0u);
}

TEST_F(PaintFixture, OldestSplatsDropPastTheCapButThePaintStays) {
    floor->AddSplat({-4, 1, -4}, 0.4f, Color(1, 0, 0, 1));
    for (std::size_t i = 0; i < PaintSurface::MaxSplats; ++i)
        floor->AddSplat({3, 1, 3}, 0.2f, Color(0, 1, 0, 1));
    EXPECT_EQ(floor->Splats().size(), PaintSurface::MaxSplats);
    EXPECT_EQ(floor->Splats().front().color, Color(0, 1, 0, 1));
    EXPECT_NEAR(floor->PaintAt({-4, 1, -4}).r, 1.0f, 0.02f)
        << "territory painted long ago is still visible";
}

TEST_F(PaintFixture, FallingParticlesOfAPainterLeaveSplats) {
    SceneObject& o = scene.CreateObject("Splash");
    o.SetActive(false);  // configured before it plays on awake
    o.GetTransform().SetPosition({0, 2, 0});
    auto& effect = o.AddComponent<ParticleEffect>();
    effect.startSpeed = 0.5f;
    effect.burstCount = 10;
    effect.startLifetime = 5.0f;
    auto& painter = o.AddComponent<ParticlePainter>();
    painter.paintColor = Color(1, 0, 1, 1);
    o.SetActive(true);
    for (int i = 0; i < 90; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(floor->SplatCount(), 10u);
    EXPECT_TRUE(effect.Particles().empty()) << "landed particles are absorbed";
    EXPECT_EQ(floor->Splats().front().color, Color(1, 0, 1, 1));
}

TEST(PaintSurfaceScale, ASplatOnAScaledFloorKeepsItsSizeInMetres) {
    // A unit box scaled to a 20 x 20 arena, its top face painted.
    Scene scene;
    SceneObject& o = scene.CreateObject("Floor");
    o.GetTransform().SetPosition({0, -0.5f, 0});
    o.GetTransform().SetLocalScale({20, 1, 20});
    auto& floor = o.AddComponent<PaintSurface>();
    floor.size = {1, 1};
    floor.surfaceHeight = 0.5f;
    floor.resolution = 200;  // 0.1 m per pixel
    floor.AddSplat({0, 0, 0}, 0.5f, Color(1, 0, 0, 1));
    EXPECT_NEAR(floor.PaintAt({0.3f, 0, 0}).r, 1.0f, 0.02f) << "inside the half-metre disc";
    EXPECT_EQ(floor.PaintAt({1.0f, 0, 0}).a, 0.0f) << "a metre away is clean";
    EXPECT_EQ(floor.PaintAt({0, 0, 1.0f}).a, 0.0f);
}
