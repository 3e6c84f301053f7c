// MoveForvard, RotateOnTarget and AnimatorMovementCharacter.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "decor/AnimatorMovementCharacter.h"
#include "decor/MoveForvard.h"
#include "decor/RotateOnTarget.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {
namespace {

using namespace Platform;

constexpr float Dt = 1.0f / 60.0f;

// 30 frames of 1/60 s are half a second, which at speed 3 is 1.5 units. Facing +X, the cloud goes
// from x = 1 to 2.5 while y and z stay.
TEST(MoveForvardTest, MovesAlongItsOwnForwardAtItsSpeed) {
    Scene scene;
    SceneObject& cloud = scene.CreateObject("Cloud");
    cloud.GetTransform().SetPosition({1, 2, 3});
    cloud.GetTransform().SetEulerAngles({0, 90, 0});  // facing +X
    cloud.AddComponent<MoveForvard>().speed = 3.0f;
    for (int i = 0; i < 30; ++i) scene.Frame(Dt);
    glm::vec3 at = cloud.GetTransform().Position();
    EXPECT_NEAR(at.x, 1.0f + 1.5f, 1e-4f);
    EXPECT_NEAR(at.y, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
}

struct AimCase {
    glm::vec3 own, target;
};

struct RotateOnTargetTest : ::testing::TestWithParam<AimCase> {};

TEST_P(RotateOnTargetTest, LooksHalfAUnitAboveTheTargetWithWorldUpAsUp) {
    Scene scene;
    SceneObject& target = scene.CreateObject("Target");
    target.GetTransform().SetPosition(GetParam().target);
    SceneObject& head = scene.CreateObject("Head");
    head.GetTransform().SetPosition(GetParam().own);
    head.AddComponent<RotateOnTarget>().target = Ref<Transform>(&target.GetTransform());
    scene.Frame(Dt);
    // The aim point is taken relative to the head and normalized, so only the direction counts,
    // not the distance.
    glm::vec3 wanted = glm::normalize(GetParam().target + glm::vec3(0, 0.5f, 0) - GetParam().own);
    const Transform& t = head.GetTransform();
    EXPECT_NEAR(glm::distance(t.Forward(), wanted), 0.0f, 1e-4f);
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-4f) << "no roll";
    // A level right axis alone would also allow a head turned upside down; this rules it out.
    EXPECT_GT(t.Up().y, 0.0f);
}

// In the first row the aim point is (0, 0.5, 5), level with the head. In the last it is (0.01,
// 0.5, 0) from the head, about one degree off straight up, where the view direction is almost
// parallel to world up and the right axis is hard to derive.
INSTANTIATE_TEST_SUITE_P(
    Targets, RotateOnTargetTest,
    ::testing::Values(AimCase{{0, 0.5f, 0}, {0, 0, 5}},     // level with the aim point
                      AimCase{{0, 3, 0}, {4, 0, -4}},       // looking down
                      AimCase{{2, 0, 2}, {-3, 1, 0}},       // looking up
                      AimCase{{0, 0, 0}, {0.01f, 0, 0}}));  // nearly under the aim point

// Two cases in one scene: the first frame runs with no target at all, the second with a direction
// of zero length. Normalizing that would give NaN, hence the check that the rotation is finite.
TEST(RotateOnTargetEdges, WithoutATargetOrOnTheAimPointItKeepsItsOrientation) {
    Scene scene;
    SceneObject& head = scene.CreateObject("Head");
    head.GetTransform().SetEulerAngles({0, 40, 0});
    auto& rotate = head.AddComponent<RotateOnTarget>();
    scene.Frame(Dt);
    SceneObject& target = scene.CreateObject("Target");
    target.GetTransform().SetPosition({0, -0.5f, 0});  // its aim point is the head itself
    rotate.target = Ref<Transform>(&target.GetTransform());
    scene.Frame(Dt);
    glm::vec3 euler = head.GetTransform().EulerAngles();
    EXPECT_NEAR(euler.y, 40.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(head.GetTransform().Rotation().w));
}

// A character with its animator, driven by injected input.
struct MovementFixture : ::testing::Test {
    Scene scene;
    SceneObject* body = nullptr;
    Animator* animator = nullptr;
    AnimatorMovementCharacter* movement = nullptr;

    void SetUp() override {
        // Input is static and shared by every test in the process. It is reset here and again in
        // TearDown, so that neither held keys nor a locked pointer carry over.
        Input::Reset();
        Input::SetPointerLocked(false);
        body = &scene.CreateObject("Walker");
        animator = &body->AddComponent<Animator>();
        movement = &body->AddComponent<AnimatorMovementCharacter>();
        movement->CharacterAnimator = Ref<Animator>(animator);
        movement->speed = 3.0f;
    }
    void TearDown() override {
        Input::Reset();
        Input::SetPointerLocked(false);
    }
    // One frame of `dt` seconds with the mouse moved and maybe clicked.
    void Frame(float dt, float mousePixels = 0.0f, bool click = false) {
        // The order matters: the frame's input begins first, then the events are injected, then
        // the scene runs and reads them.
        Input::BeginFrame();
        if (mousePixels != 0.0f) Input::MouseMotion({mousePixels, 0});
        if (click) {
            // Press and release fall into the same frame, so the click has to be noticed even
            // though the button is up again when the scene runs.
            Input::PointerDown({10, 10});
            Input::PointerUp({10, 10});
        }
        scene.Frame(dt);
    }
};

TEST_F(MovementFixture, ThePointerIsLockedWhileItPlaysAndFreedAfter) {
    Frame(Dt);
    EXPECT_TRUE(Input::PointerLocked());
    // No frame runs between the switches and the checks: the pointer has to follow enabling and
    // disabling at once.
    movement->SetEnabled(false);
    EXPECT_FALSE(Input::PointerLocked());
    movement->SetEnabled(true);
    EXPECT_TRUE(Input::PointerLocked()) << "switched on again, it steers again";
}

TEST_F(MovementFixture, EscapeFreesThePointerAndAClickLocksItWithoutAttacking) {
    Frame(Dt);
    Input::BeginFrame();
    Input::KeyDown(SDL_SCANCODE_ESCAPE);
    scene.Frame(Dt);
    Input::KeyUp(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Input::PointerLocked());
    // 0.02 s is long enough for a physics step, so an attack caused by the locking click would
    // show in the trigger below.
    Frame(0.02f, 0.0f, true);
    EXPECT_TRUE(Input::PointerLocked());
    EXPECT_FALSE(animator->GetTrigger("AttackState"));
}

// Frame times with no physics step, one, and three: the mouse turns the
// character by the same amount and a click attacks exactly once.
struct FrameRates : MovementFixture, ::testing::WithParamInterface<float> {};

// Physics steps are 0.02 s. A frame of 0.01 may have none, so its input must be kept for a later
// step; a frame of 0.06 has three, and its input must not be applied three times.
TEST_P(FrameRates, MouseAndClickCountOncePerFrame) {
    Frame(0.02f);  // starts and locks the pointer
    const float before = movement->rotY;
    Frame(GetParam(), 50.0f, true);  // 50 pixels right: "Mouse X" 5
    Frame(0.02f);                    // at least one step after it
    // The expected turn uses the fixed 0.02 and not the frame's own time, so it is equal for all
    // three parameters.
    EXPECT_NEAR(movement->rotY - before, 5.0f * movement->mouseSensitivity * 0.02f, 1e-3f);
    EXPECT_TRUE(animator->GetTrigger("AttackState"));
    const int number = animator->GetInteger("AttackNumber");
    // Either attack is accepted, since the number may differ from click to click.
    EXPECT_TRUE(number == 0 || number == 1) << number;
    // Cleared by hand, so that a trigger seen after the next frame can only come from a second
    // attack.
    animator->ResetTrigger("AttackState");
    Frame(0.02f);
    EXPECT_FALSE(animator->GetTrigger("AttackState")) << "one click, one attack";
    glm::vec3 forward = body->GetTransform().Forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << "a yaw only";
    // For a pure yaw, forward is (sin, 0, cos), so atan2 of x and z gives the angle back in
    // degrees.
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), movement->rotY, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(NoneOneOrThreeSteps, FrameRates, ::testing::Values(0.01f, 0.02f, 0.06f));

TEST_F(MovementFixture, TheAxesDriveTheDampedMoveFloatsAndWalkTheCharacter) {
    Frame(0.02f);
    Input::KeyDown(SDL_SCANCODE_W);
    Input::KeyDown(SDL_SCANCODE_D);
    for (int i = 0; i < 5; ++i) Frame(0.02f);
    const float early = animator->GetFloat("MoveZ");
    EXPECT_GT(early, 0.2f);
    EXPECT_LT(early, 0.8f) << "damped over smoothSwitchAnimation, not at once";
    for (int i = 0; i < 100; ++i) Frame(0.02f);
    EXPECT_NEAR(animator->GetFloat("MoveZ"), 1.0f, 1e-3f);
    EXPECT_NEAR(animator->GetFloat("MoveX"), 1.0f, 1e-3f);
    // With both axes at 1 the plain length would be about 1.41; Move still has to settle at 1.
    EXPECT_NEAR(animator->GetFloat("Move"), 1.0f, 1e-3f);
    glm::vec3 at = body->GetTransform().Position();
    EXPECT_GT(at.x, 1.0f);
    EXPECT_GT(at.z, 1.0f);
    // The keys are held for 105 frames of 0.02 s, or 2.1 s, so at speed 3 the limit is 6.3 units.
    // Adding the two axes without limiting the diagonal would come to nearly 8.9.
    EXPECT_LT(glm::length(at), movement->speed * 2.1f) << "never faster than speed";
    Input::KeyUp(SDL_SCANCODE_W);
    Input::KeyUp(SDL_SCANCODE_D);
}

}  // namespace
}  // namespace Arena
