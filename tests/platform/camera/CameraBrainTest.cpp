/*
 * Runs a scene frame by frame and checks where CameraBrain puts the real Camera and which lens it
 * gives it. Tests create VirtualCamera objects, change their priority, targets or enabled state,
 * and then call Run, since the outcome is read only after a frame has passed. The brain picks one
 * virtual camera as the active shot, and the results are read back from the Camera on the brain's
 * own object. Choice of shot, damping, offset frames, blending and the loss of targets or shots
 * are covered in turn.
 */
#include <gtest/gtest.h>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// A fixed step makes the expected values computable: 60 frames are one second.
constexpr float Frame = 1.0f / 60.0f;

// The scene is declared first because the references below are initialised from it, and it owns
// what they refer to. Camera and brain share one object, so moving the camera means moving that
// object.
class CameraBrainTest : public ::testing::Test {
protected:
    Scene scene{"Cameras"};
    SceneObject& cameraObject = scene.CreateObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    CameraBrain& brain = cameraObject.AddComponent<CameraBrain>();
    SceneObject& player = scene.CreateObject("Player");

    // The new component is enabled as soon as it is added, so the order of calls to this helper
    // decides ties between equal priorities. The scene owns the result, and the reference ends
    // with its object.
    VirtualCamera& MakeCamera(const char* name, int priority, glm::vec3 at) {
        SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& vc = o.AddComponent<VirtualCamera>();
        vc.Priority = priority;
        return vc;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Frame(Frame);
    }
    glm::vec3 CameraPosition() const { return camera.GetTransform().Position(); }
};

TEST_F(CameraBrainTest, HighestPriorityWinsAndLatestEnabledBreaksTies) {
    // With no blend time a change of shot is a cut, so one frame is enough to compare positions
    // exactly.
    brain.BlendTime = 0.0f;
    VirtualCamera& low = MakeCamera("Low", 5, {1, 0, 0});
    VirtualCamera& high = MakeCamera("High", 20, {2, 0, 0});
    Run(1);
    EXPECT_EQ(brain.ActiveCamera(), &high);
    EXPECT_EQ(CameraPosition(), glm::vec3(2, 0, 0));

    VirtualCamera& rival = MakeCamera("Rival", 20, {3, 0, 0});
    Run(1);
    EXPECT_EQ(brain.ActiveCamera(), &rival);
    // Re-enabling the older one makes it the latest.
    high.GetSceneObject().SetActive(false);
    high.GetSceneObject().SetActive(true);
    Run(1);
    EXPECT_EQ(brain.ActiveCamera(), &high);

    // Two ways out of the running, a disabled component and an inactive object. Both cameras of
    // priority 20 have to drop out before the one of priority 5 can win.
    high.SetEnabled(false);
    rival.GetSceneObject().SetActive(false);
    Run(1);
    EXPECT_EQ(brain.ActiveCamera(), &low);
    EXPECT_EQ(CameraPosition(), glm::vec3(1, 0, 0));
    scene.DestroyNow(low.GetSceneObject());
    Run(1);
    // Nothing enabled: the camera stays put.
    EXPECT_EQ(CameraPosition(), glm::vec3(1, 0, 0));
}

TEST_F(CameraBrainTest, FollowIsDampedAndLookAtFacesTheTarget) {
    VirtualCamera& vc = MakeCamera("Follow", 10, {0, 0, 0});
    vc.Follow = Ref<Transform>(&player.GetTransform());
    vc.LookAt = Ref<Transform>(&player.GetTransform());
    vc.FollowOffset = {0, 5, -5};
    vc.LookAtOffset = {0, 0, 0};
    vc.PositionDamping = 0.5f;
    Run(1);  // the first update snaps
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 5, -5));

    player.GetTransform().SetPosition({10, 0, 0});
    Run(1);
    // Damping acts as a time constant of 0.5 s. After one frame the camera has covered 10 * (1 -
    // e^(-1/30)), about 0.33 of the 10 units.
    float x = CameraPosition().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 1.0f);  // damped: a small step towards 10
    Run(60);             // two time constants
    // One frame and then 60 make 61, or 2.03 time constants, which puts x at about 8.7.
    EXPECT_NEAR(CameraPosition().x, 10.0f * (1.0f - std::exp(-61.0f * Frame / 0.5f)), 0.05f);
    // After 301 frames, about ten time constants, less than 0.0005 of the way is left, inside the
    // tolerance below.
    Run(240);
    EXPECT_NEAR(CameraPosition().x, 10.0f, 1e-3f);
    // Both vectors have unit length, so a dot product of 1 means that the camera looks straight at
    // the player.
    glm::vec3 toPlayer = glm::normalize(player.GetTransform().Position() - CameraPosition());
    EXPECT_NEAR(glm::dot(camera.GetTransform().Forward(), toPlayer), 1.0f, 1e-4f);
}

struct BindingCase {
    CameraBinding mode;
    glm::vec3 expected;  // the target at the origin turned 90 degrees to the right
};

class CameraBindingTest : public CameraBrainTest,
                          public ::testing::WithParamInterface<BindingCase> {};

TEST_P(CameraBindingTest, OffsetIsReadInTheChosenFrame) {
    // The pitch of 30 degrees tells the modes apart: only the full target frame may use it, while
    // the yaw frame has to ignore it.
    player.GetTransform().SetEulerAngles({30, 90, 0});
    VirtualCamera& vc = MakeCamera("Follow", 10, {0, 0, 0});
    vc.Follow = Ref<Transform>(&player.GetTransform());
    vc.FollowOffset = {0, 0, -4};
    vc.BindingMode = GetParam().mode;
    Run(1);
    glm::vec3 at = CameraPosition();
    glm::vec3 expected = GetParam().expected;
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.y, expected.y, 1e-4f);
    EXPECT_NEAR(at.z, expected.z, 1e-4f);
}

// The offset (0, 0, -4) is four units behind the target. World leaves it as it is. A yaw of 90
// degrees turns +Z into +X, so behind becomes (-4, 0, 0). With the pitch as well it becomes about
// (-3.46, 2, 0).
INSTANTIATE_TEST_SUITE_P(Modes, CameraBindingTest,
                         ::testing::Values(BindingCase{CameraBinding::World, {0, 0, -4}},
                                           BindingCase{CameraBinding::TargetYaw, {-4, 0, 0}},
                                           // Pitched down 30 degrees too: behind and above.
                                           BindingCase{CameraBinding::Target,
                                                       {-4 * std::cos(glm::radians(30.0f)),
                                                        4 * std::sin(glm::radians(30.0f)), 0}}));

TEST_F(CameraBrainTest, LensIsCopiedAndBlendsOnAChangeOfShot) {
    brain.BlendTime = 0.5f;
    brain.BlendEase = Ease::Linear;
    VirtualCamera& lobby = MakeCamera("Lobby", 10, {0, 0, 0});
    lobby.FieldOfView = 40.0f;
    lobby.OrthographicSize = 3.0f;
    // The first shot has nothing to blend from, so its lens applies at once in spite of the blend
    // time.
    Run(1);
    EXPECT_EQ(camera.fieldOfView, 40.0f);
    EXPECT_EQ(camera.orthographicSize, 3.0f);
    EXPECT_FALSE(brain.IsBlending());

    // It has Lobby's priority but was enabled later, so it takes over and starts the blend.
    VirtualCamera& finish = MakeCamera("Finish", 10, {10, 0, 0});
    finish.FieldOfView = 80.0f;
    Run(15);  // a quarter second: halfway
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(CameraPosition().x, 5.0f, 0.05f);
    EXPECT_NEAR(camera.fieldOfView, 60.0f, 0.5f);
    // 31 frames in all, one more than the 30 of the half-second blend, so that rounding in the
    // summed time cannot leave it unfinished.
    Run(16);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(CameraPosition(), glm::vec3(10, 0, 0));
    EXPECT_EQ(camera.fieldOfView, 80.0f);
}

TEST_F(CameraBrainTest, DestroyedFollowTargetLeavesCameraInPlace) {
    VirtualCamera& vc = MakeCamera("Follow", 10, {0, 0, 0});
    vc.Follow = Ref<Transform>(&player.GetTransform());
    vc.LookAt = Ref<Transform>(&player.GetTransform());
    player.GetTransform().SetPosition({3, 0, 3});
    Run(2);
    glm::vec3 at = CameraPosition();
    // Follow and LookAt now refer to a destroyed transform. The brain has to notice this and hold
    // the last position, not fall back to the origin.
    scene.DestroyNow(player);
    Run(3);
    EXPECT_EQ(CameraPosition(), at);
}

TEST_F(CameraBrainTest, WithoutAVirtualCameraTheCameraStaysWhereItIs) {
    cameraObject.GetTransform().SetPosition({1, 2, 3});
    Run(3);
    EXPECT_EQ(brain.ActiveCamera(), nullptr);
    EXPECT_EQ(CameraPosition(), glm::vec3(1, 2, 3));

    // The only shot comes and goes: the camera keeps its last place.
    VirtualCamera& vc = MakeCamera("Only", 10, {0, 10, 0});
    // BlendTime keeps its default here, yet one frame reaches the exact place, because no earlier
    // shot exists to blend from.
    Run(1);
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 10, 0));
    scene.DestroyNow(vc.GetSceneObject());
    Run(3);
    // The destroyed shot must not linger as the active camera, nor leave a blend running towards
    // it.
    EXPECT_EQ(brain.ActiveCamera(), nullptr);
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 10, 0));
    EXPECT_FALSE(brain.IsBlending());
}

}  // namespace
}  // namespace Platform
