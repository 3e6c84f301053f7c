#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

constexpr float Frame = 1.0f / 60.0f;

// A character root with a few named bones: hips, a leg and the right arm.
class AnimatorTest : public ::testing::Test {
protected:
    Scene scene{"Animation"};
    SceneObject& root = scene.CreateObject("Unit");
    SceneObject& hips = scene.CreateObject("Hips", &root.GetTransform());
    SceneObject& spine = scene.CreateObject("Spine", &hips.GetTransform());
    SceneObject& leg = scene.CreateObject("UpperLeg.L", &hips.GetTransform());
    SceneObject& arm = scene.CreateObject("UpperArm.R", &spine.GetTransform());
    Animator& animator = root.AddComponent<Animator>();

    void SetUp() override {
        hips.GetTransform().SetLocalPosition({0, 1, 0});
        leg.GetTransform().SetLocalEulerAngles({0, 0, 5});  // an authored rest pose
        arm.GetTransform().SetLocalPosition({0.3f, 0.4f, 0});
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Frame(Frame);
    }
    // Degrees between a bone's local rotation and its rest rotation.
    static float AngleFromRest(const Transform& bone, const glm::quat& rest) {
        float d = std::abs(glm::dot(bone.LocalRotation(), rest));
        return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
    }
};

TEST_F(AnimatorTest, ParametersKeepTheirValuesAndDefaults) {
    animator.SetFloat("Move", 0.5f);
    animator.SetBool("Has Ball", true);
    animator.SetInteger("Level", 3);
    EXPECT_EQ(animator.GetFloat("Move"), 0.5f);
    EXPECT_TRUE(animator.GetBool("Has Ball"));
    EXPECT_EQ(animator.GetInteger("Level"), 3);
    EXPECT_EQ(animator.GetFloat("Unknown"), 0.0f);
    EXPECT_FALSE(animator.GetBool("Unknown"));
    EXPECT_EQ(animator.GetInteger("Unknown"), 0);
}

TEST_F(AnimatorTest, DampedFloatConvergesWithoutOvershoot) {
    float previous = 0.0f;
    for (int i = 0; i < 120; ++i) {
        animator.SetFloat("Move", 1.0f, 0.1f, Frame);
        float now = animator.GetFloat("Move");
        EXPECT_GE(now, previous);
        EXPECT_LE(now, 1.0f);
        previous = now;
    }
    EXPECT_NEAR(animator.GetFloat("Move"), 1.0f, 1e-4f);
    animator.SetFloat("Move", 0.0f, 0.0f, Frame);  // no damping: at once
    EXPECT_EQ(animator.GetFloat("Move"), 0.0f);
}

TEST_F(AnimatorTest, ThrowTriggerIsConsumedOnceWhenTheSwingStarts) {
    animator.SetTrigger("Throw");
    EXPECT_TRUE(animator.GetTrigger("Throw"));
    Run(1);
    EXPECT_FALSE(animator.GetTrigger("Throw"));
    EXPECT_TRUE(animator.IsThrowing());
    Run(30);  // half a second: the 0.4 s swing is over, and no second one
    EXPECT_FALSE(animator.IsThrowing());

    // A trigger set while disabled waits, then is consumed once.
    animator.SetEnabled(false);
    animator.SetTrigger("Throw");
    Run(5);
    EXPECT_TRUE(animator.GetTrigger("Throw"));
    animator.SetEnabled(true);
    Run(1);
    EXPECT_FALSE(animator.GetTrigger("Throw"));
    EXPECT_TRUE(animator.IsThrowing());

    // ResetTrigger withdraws one that has not been consumed yet.
    Run(30);
    animator.SetTrigger("Throw");
    animator.ResetTrigger("Throw");
    Run(1);
    EXPECT_FALSE(animator.IsThrowing());
}

TEST_F(AnimatorTest, ThrowAsABoolSwingsOnceOnItsRisingEdge) {
    animator.SetBool("Throw", true);
    Run(1);
    EXPECT_TRUE(animator.IsThrowing());
    EXPECT_TRUE(animator.GetBool("Throw"));  // a bool is the game's to clear
    Run(40);
    EXPECT_FALSE(animator.IsThrowing());
    animator.SetBool("Throw", false);
    Run(1);
    animator.SetBool("Throw", true);
    Run(1);
    EXPECT_TRUE(animator.IsThrowing());
}

TEST_F(AnimatorTest, WalkMovesTheLegOnlyWhileMoveIsOn) {
    Run(1);  // the rest pose is taken at start
    glm::quat rest = Transform::FromEuler({0, 0, 5});
    Run(60);
    EXPECT_LT(AngleFromRest(leg.GetTransform(), rest), 0.01f);

    animator.SetFloat("Move", 1.0f);
    float largest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Run(1);
        largest = std::max(largest, AngleFromRest(leg.GetTransform(), rest));
    }
    EXPECT_GT(largest, 20.0f);

    animator.SetFloat("Move", 0.0f);
    Run(30);  // the walk fades out
    EXPECT_LT(AngleFromRest(leg.GetTransform(), rest), 0.01f);
    EXPECT_NEAR(hips.GetTransform().LocalPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, CarryingRaisesTheRightArm) {
    Run(1);
    animator.SetBool("Has Ball", true);
    Run(30);
    glm::vec3 hand = arm.GetTransform().LocalRotation() * glm::vec3(0, -1, 0);
    EXPECT_GT(hand.z, 0.9f);  // held out in front
}

TEST_F(AnimatorTest, DisabledAnimatorLeavesBonesToOthersAndTakesThemBack) {
    animator.SetFloat("Move", 1.0f);
    Run(10);
    animator.SetEnabled(false);
    // The ragdoll moves the bone; the animator must not fight it.
    leg.GetTransform().SetLocalEulerAngles({80, 0, 0});
    leg.GetTransform().SetLocalPosition({0.5f, 0.2f, 0.1f});
    Run(30);
    EXPECT_EQ(leg.GetTransform().LocalPosition(), glm::vec3(0.5f, 0.2f, 0.1f));
    EXPECT_NEAR(AngleFromRest(leg.GetTransform(), Transform::FromEuler({80, 0, 0})), 0.0f, 0.01f);

    animator.SetEnabled(true);
    animator.SetFloat("Move", 0.0f);
    Run(30);
    EXPECT_EQ(leg.GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_LT(AngleFromRest(leg.GetTransform(), Transform::FromEuler({0, 0, 5})), 0.01f);
}

TEST_F(AnimatorTest, BoneMapNamesBonesWithOtherNames) {
    SceneObject& other = scene.CreateObject("Character");
    SceneObject& thigh = scene.CreateObject("Thigh_L", &other.GetTransform());
    Animator& mapped = other.AddComponent<Animator>();
    mapped.BoneMap.push_back({"UpperLeg.L", Ref<Transform>(&thigh.GetTransform())});
    mapped.SetFloat("Move", 1.0f);
    Run(20);
    EXPECT_EQ(mapped.FindBone("UpperLeg.L"), &thigh.GetTransform());
    EXPECT_GT(AngleFromRest(thigh.GetTransform(), glm::quat(1, 0, 0, 0)), 1.0f);
    // The first animator's own bones are not taken by the second.
    EXPECT_EQ(mapped.FindBone("Hips"), nullptr);
}

TEST_F(AnimatorTest, SpeedZeroFreezesThePose) {
    animator.SetFloat("Move", 1.0f);
    Run(20);
    animator.speed = 0.0f;
    Run(1);
    glm::quat frozen = leg.GetTransform().LocalRotation();
    Run(20);
    EXPECT_NEAR(AngleFromRest(leg.GetTransform(), frozen), 0.0f, 0.01f);
}

// Every bone role, each under the one it hangs from, at an authored rest pose.
struct Rig {
    Scene scene{"Rig"};
    SceneObject& root = scene.CreateObject("Unit");
    Animator& animator = root.AddComponent<Animator>();
    std::vector<Transform*> bones;
    // `restTurn`: degrees about z of each bone's rest pose, per bone index.
    explicit Rig(float restTurn = 3.0f) {
        const std::pair<const char*, int> roles[] = {
            {"Hips", -1},      {"Spine", 0},      {"Chest", 1},      {"Head", 2},
            {"UpperArm.L", 2}, {"UpperArm.R", 2}, {"LowerArm.L", 4}, {"LowerArm.R", 5},
            {"Hand.R", 7},     {"UpperLeg.L", 0}, {"UpperLeg.R", 0}, {"LowerLeg.L", 9},
            {"LowerLeg.R", 10}};
        for (auto [name, parent] : roles) {
            Transform* above = parent < 0 ? &root.GetTransform() : bones[std::size_t(parent)];
            Transform& bone = scene.CreateObject(name, above).GetTransform();
            bone.SetLocalPosition({0.1f * float(bones.size()), 0.2f, 0.0f});
            bone.SetLocalEulerAngles({0, 0, restTurn * float(bones.size())});
            bones.push_back(&bone);
        }
    }
};

// The driver skips the conversion of bones whose angles did not change; a
// bone that someone else turned or moved in between must still get the
// driven pose back, bit for bit what an undisturbed rig shows.
TEST(AnimatorPose, BonesDisturbedBetweenFramesGetTheSamePoseAsUndisturbedOnes) {
    Rig calm, disturbed;
    struct Phase {
        int frames;
        std::function<void(Animator&)> set;
    };
    const Phase phases[] = {
        {20, [](Animator&) {}},  // idle: only the breathing bones move
        {40, [](Animator& a) { a.SetFloat("Move", 1.0f); }},
        {20, [](Animator& a) { a.SetBool("Has Ball", true); }},
        {30, [](Animator& a) { a.SetTrigger("Throw"); }},
        {30, [](Animator& a) { a.SetBool("Dancing", true); }},
        {30,
         [](Animator& a) {
             a.SetBool("Dancing", false);
             a.SetFloat("Move", 0.0f);
         }},
    };
    int frame = 0;
    for (const Phase& phase : phases) {
        phase.set(calm.animator);
        phase.set(disturbed.animator);
        for (int i = 0; i < phase.frames; ++i, ++frame) {
            if (frame > 0)
                for (Transform* bone : disturbed.bones) {
                    // Every other frame a turn, every other a move.
                    if (frame % 2)
                        bone->SetLocalEulerAngles({40, 50, 60});
                    else
                        bone->SetLocalPosition({9, 9, 9});
                }
            calm.scene.Frame(Frame);
            disturbed.scene.Frame(Frame);
            for (std::size_t b = 0; b < calm.bones.size(); ++b) {
                const Transform& want = *calm.bones[b];
                const Transform& got = *disturbed.bones[b];
                ASSERT_EQ(got.LocalRotation(), want.LocalRotation())
                    << want.GetSceneObject().Name() << " at frame " << frame;
                ASSERT_EQ(got.LocalPosition(), want.LocalPosition())
                    << want.GetSceneObject().Name() << " at frame " << frame;
            }
        }
    }
}

// Characters in step (their clocks started together) are driven with the
// same angles; one of another rest pose posed just before must not change
// what this one gets: the same as a rig posed on its own.
TEST(AnimatorPose, ARigInStepWithAnotherOfOtherRestGetsItsOwnPose) {
    constexpr int Frames = 60;
    auto play = [](Rig& rig, int frame) {
        if (frame == 0) rig.animator.SetFloat("Move", 1.0f);
        if (frame == 40) rig.animator.SetFloat("Move", 0.0f);
        rig.scene.Frame(Frame);
    };
    Rig alone;
    std::vector<std::vector<std::pair<glm::quat, glm::vec3>>> want(Frames);
    for (int frame = 0; frame < Frames; ++frame) {
        play(alone, frame);
        for (const Transform* bone : alone.bones)
            want[std::size_t(frame)].push_back({bone->LocalRotation(), bone->LocalPosition()});
    }
    Rig other(7.0f), inStep;
    for (int frame = 0; frame < Frames; ++frame) {
        play(other, frame);
        play(inStep, frame);
        for (std::size_t b = 0; b < inStep.bones.size(); ++b) {
            const Transform& got = *inStep.bones[b];
            ASSERT_EQ(got.LocalRotation(), want[std::size_t(frame)][b].first)
                << got.GetSceneObject().Name() << " at frame " << frame;
            ASSERT_EQ(got.LocalPosition(), want[std::size_t(frame)][b].second)
                << got.GetSceneObject().Name() << " at frame " << frame;
        }
    }
}

}  // namespace
}  // namespace Platform
