// Fitting the cameras' field of view to the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Screen.h"
#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

using Vantor::CameraInstaller;

// The same horizontal view as the design: v = 2 atan(tan(b/2) d / s).
float Expected(float base, float d, float s) {
    const double pi = 3.14159265358979323846;
    // Multiplying by pi / 360 halves the angle and turns degrees into radians in one step. Base 60
    // with design 0.5625 on a 0.45 screen gives tan 30 * 1.25 = 0.722, so about 71.6 degrees.
    return static_cast<float>(2.0 * std::atan(std::tan(base * pi / 360.0) * d / s) * 180.0 / pi);
}

// The base is a vertical angle in degrees; both aspects are width divided by height, so a smaller
// number means a narrower screen.
struct FitCase {
    float base, designAspect, screenAspect;
};

class FieldOfViewFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(FieldOfViewFit, ShowsTheDesignedHorizontalView) {
    const FitCase c = GetParam();
    EXPECT_NEAR(CameraInstaller::FitFieldOfView(c.base, c.designAspect, c.screenAspect),
                Expected(c.base, c.designAspect, c.screenAspect), 1e-3f);
}

// The values cover an equal aspect, two narrower screens and one wider than the design. In the
// last, the tangent is scaled by 0.5 / 2.0, so 75 degrees shrinks to about 21.7.
INSTANTIATE_TEST_SUITE_P(Aspects, FieldOfViewFit,
                         ::testing::Values(FitCase{60.0f, 0.5625f, 0.5625f},
                                           FitCase{60.0f, 0.5625f, 0.45f},
                                           FitCase{40.0f, 1.0f, 0.5f}, FitCase{75.0f, 0.5f, 2.0f}));

TEST(FieldOfViewFitEdges, SameAspectKeepsAndNarrowerScreenWidens) {
    EXPECT_NEAR(CameraInstaller::FitFieldOfView(60.0f, 0.5625f, 0.5625f), 60.0f, 1e-3f);
    EXPECT_GT(CameraInstaller::FitFieldOfView(60.0f, 0.5625f, 0.46f), 60.0f);
}

using CameraFit = FrameworkScene;

TEST_F(CameraFit, FitsEveryCameraOfTheSceneAndClampsALandscapeDesign) {
    Platform::SceneObject& cameraObject = scene.CreateObject("Camera");
    auto& perspective = cameraObject.AddComponent<Platform::Camera>();
    perspective.fieldOfView = 60.0f;
    auto& ortho = scene.CreateObject("Ortho").AddComponent<Platform::Camera>();
    ortho.orthographic = true;
    ortho.orthographicSize = 5.0f;
    camera->scaleFOV = true;
    camera->allCameras = true;
    camera->clampAspectRatio = true;  // default clamp (0, 1)
    camera->targetResolution = {1920.0f, 1080.0f};
    AddState(GameStateID::Menu);
    // The size has to be set before Start, because the checks follow without a call to Resize.
    Platform::Screen::SetSize(720, 1280);
    Start();

    const float s = 720.0f / 1280.0f;
    // 1920 / 1080 is about 1.78, which the clamp cuts to its upper end of 1.
    EXPECT_FLOAT_EQ(camera->DesignAspect(), 1.0f);
    // The screen aspect is 0.5625, so 60 degrees widens to about 91.5.
    EXPECT_NEAR(perspective.fieldOfView, Expected(60.0f, 1.0f, s), 1e-3f);
    // An orthographic size is a length, not an angle, so it scales directly without the tangent: 5
    // / 0.5625 is about 8.89.
    EXPECT_NEAR(ortho.orthographicSize, 5.0f * 1.0f / s, 1e-4f);
}

TEST_F(CameraFit, SwitchedOffChangesNothing) {
    auto& perspective = scene.CreateObject("Camera").AddComponent<Platform::Camera>();
    perspective.fieldOfView = 60.0f;
    camera->scaleFOV = false;
    camera->allCameras = true;
    AddState(GameStateID::Menu);
    Start();
    // With scaling off, an explicit Resize and an AddCamera that asks for a fit must both leave
    // the angle alone, not just the pass made at Start.
    camera->Resize();
    camera->AddCamera(perspective, true);
    EXPECT_EQ(perspective.fieldOfView, 60.0f);
}

TEST_F(CameraFit, ZeroDesignHeightKeepsTheAuthoredViewAndSaysWhy) {
    auto& perspective = scene.CreateObject("Camera").AddComponent<Platform::Camera>();
    perspective.fieldOfView = 60.0f;
    camera->scaleFOV = true;
    camera->allCameras = true;
    // The design aspect is width over height, so a zero height leaves no usable ratio to fit
    // against.
    camera->targetResolution = {720.0f, 0.0f};
    AddState(GameStateID::Menu);
    ErrorCapture capture;
    Start();
    EXPECT_EQ(perspective.fieldOfView, 60.0f);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("targetResolution"), std::string::npos);
}

TEST_F(CameraFit, AddCameraCapturesOnceAndFitsOnRequest) {
    camera->scaleFOV = true;
    camera->targetResolution = {720.0f, 1280.0f};
    AddState(GameStateID::Menu);
    Platform::Screen::SetSize(600, 1300);
    Start();
    auto& late = scene.CreateObject("Late").AddComponent<Platform::Camera>();
    late.fieldOfView = 50.0f;
    camera->AddCamera(late, true);
    const float fitted = late.fieldOfView;
    EXPECT_NEAR(fitted, Expected(50.0f, 0.5625f, 600.0f / 1300.0f), 1e-3f);
    // A second add must not capture the fitted value as a new base.
    camera->AddCamera(late, true);
    // Exact equality is meant. Were the fitted 59.2 degrees taken as a new base, the second call
    // would widen it again to about 69.4.
    EXPECT_EQ(late.fieldOfView, fitted);
    // The screen size is static and outlives the fixture, so the usual portrait size is put back
    // for whatever runs next.
    Platform::Screen::SetSize(720, 1280);
}

}  // namespace
}  // namespace VantorTest
