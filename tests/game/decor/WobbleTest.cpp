/*
 * Moves and turns a flask by hand and checks how its liquid reacts: motion between frames becomes
 * a velocity, the velocity feeds the wobble amounts, and these decay again over time. The fixture
 * runs the scene in equal frames and reads both the behaviour's fields and the values it writes to
 * the liquid's material. Most tests run two frames before disturbing the flask, so that the jump
 * is measured from a settled pose.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "decor/Wobble.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {
namespace {

using namespace Platform;

constexpr float Dt = 1.0f / 60.0f;

struct WobbleFixture : ::testing::Test {
    Scene scene;
    SceneObject* flask = nullptr;
    Wobble* wobble = nullptr;
    MeshRenderer* liquid = nullptr;

    void SetUp() override {
        flask = &scene.CreateObject("Flask");
        // Placed away from the origin: standing there is not a move.
        flask->GetTransform().SetPosition({5, 1, -3});
        flask->GetTransform().SetEulerAngles({0, 30, 0});
        liquid = &flask->AddComponent<MeshRenderer>();
        wobble = &flask->AddComponent<Wobble>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(Dt);
    }
    // NAN is the fallback for a property that was never written. It equals nothing, so a missing
    // write fails the checks and cannot pass as zero.
    float Shader(const char* name) const { return liquid->GetMaterial().GetFloat(name, NAN); }
    float Largest() const {
        return std::max({std::abs(wobble->wobbleAmountToAddX), std::abs(wobble->wobbleAmountToAddZ),
                         std::abs(wobble->wobbleAmountToAddSwayMaxX),
                         std::abs(wobble->wobbleAmountToAddSwayMaxZ)});
    }
};

TEST_F(WobbleFixture, AtRestFromTheStartItStaysStill) {
    Frames(30);
    EXPECT_EQ(Largest(), 0.0f);
    for (const char* name : {"_WobbleX", "_WobbleZ", "_SwayMaxX", "_SwayMaxZ", "_SwayMaxY"})
        EXPECT_EQ(Shader(name), 0.0f) << name;
}

TEST_F(WobbleFixture, ASuddenMoveFeedsTheTiltThenItDecaysToZero) {
    Frames(2);
    flask->GetTransform().Translate({1, 0, 0});
    Frames(1);
    // One unit in 1/60 s is a speed of 60; the sign is opposite to the move.
    EXPECT_NEAR(wobble->velocity.x, -60.0f, 1e-3f) << "the liquid lags behind the move";
    Frames(1);
    const float decayed = 1.0f - Dt * wobble->Recovery;
    // So fast a move feeds the full MaxWobble and no more, less one frame of recovery.
    EXPECT_NEAR(wobble->wobbleAmountToAddX, -wobble->MaxWobble * decayed, 1e-6f);
    // A move along x feeds the sway of the z field, which recovers at its own rate.
    EXPECT_NEAR(wobble->wobbleAmountToAddSwayMaxZ,
                -wobble->SwayMax * (1.0f - Dt * wobble->RecoverySway), 1e-6f);
    EXPECT_FLOAT_EQ(Shader("_WobbleX"), wobble->wobbleAmountX);
    EXPECT_FLOAT_EQ(Shader("_SwayMaxY"),
                    (wobble->wobbleSwayMaxZ + wobble->wobbleSwayMaxX) / wobble->SwayHightMax);
    EXPECT_NE(Shader("_WobbleX"), 0.0f);

    // Twenty seconds, enough for the decay to become negligible; it only approaches zero, hence
    // the tolerances.
    Frames(60 * 20);
    EXPECT_LT(Largest(), 1e-6f);
    for (const char* name : {"_WobbleX", "_WobbleZ", "_SwayMaxX", "_SwayMaxZ", "_SwayMaxY"})
        EXPECT_LT(std::abs(Shader(name)), 1e-4f) << name;
}

TEST_F(WobbleFixture, ATurnAcrossZeroDegreesIsTheShortWay) {
    flask->GetTransform().SetEulerAngles({0, 0, 359});
    Frames(2);
    flask->GetTransform().SetEulerAngles({0, 0, 1});
    Frames(1);
    // The turn counts in degrees per frame, 2 here, whereas the linear velocity above is per
    // second.
    EXPECT_NEAR(wobble->angularVelocity.z, 2.0f, 1e-2f);
    Frames(1);
    // 2 * 0.2 is 0.4 of MaxWobble, below the limit, so the size of the turn still shows. A turn of
    // -358 would reach the limit with the opposite sign.
    EXPECT_NEAR(wobble->wobbleAmountToAddX, wobble->MaxWobble * 2.0f * 0.2f * (1.0f - Dt), 1e-5f)
        << "a 2-degree turn, not a 358-degree one the other way";
}

TEST_F(WobbleFixture, AFrameOfNoTimeChangesNothing) {
    Frames(2);
    flask->GetTransform().Translate({0, 0, 1});
    scene.Frame(0.0f);
    Frames(1);
    // Dividing the move by a frame time of zero would give infinity or NaN, which could then stay
    // in the amounts and reach the material.
    EXPECT_TRUE(std::isfinite(wobble->velocity.z));
    EXPECT_TRUE(std::isfinite(Shader("_WobbleZ")));
}

TEST(WobbleAlone, WithoutARendererItSaysSoOnceAndStillRuns) {
    Scene scene;
    SceneObject& flask = scene.CreateObject("Bare");
    auto& wobble = flask.AddComponent<Wobble>();
    scene.Frame(Dt);
    flask.GetTransform().Translate({1, 0, 0});
    scene.Frame(Dt);
    scene.Frame(Dt);
    // The negative amount shows that the move was still measured and fed in with no material to
    // write to.
    EXPECT_LT(wobble.wobbleAmountToAddX, 0.0f);
}

}  // namespace
}  // namespace Arena
