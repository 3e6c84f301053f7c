// A ragdoll bone's follower: off at weight 0, then pulling the body towards
// a target it places once and back to its start orientation, the short way.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "characters/physics/PhysicsFollow.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;
// One frame of exactly one physics step.
constexpr float Step = 0.02f;

glm::quat About(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// A free body in space: no gravity and no drag, so every change of its
// velocity over a step is the follower's pull times the step.
class PhysicsFollowTest : public ::testing::Test {
protected:
    PhysicsFollow& Bone(glm::vec3 at, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        SceneObject& bone = scene.CreateObject("Bone");
        bone.GetTransform().SetPositionAndRotation(at, rotation);
        body = &bone.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetDrag(0.0f);
        body->SetAngularDrag(0.0f);
        bone.AddComponent<SphereCollider>().SetRadius(0.25f);
        target = &scene.CreateObject("Target").GetTransform();
        target->SetPosition({5, 5, 5});
        PhysicsFollow& follow = bone.AddComponent<PhysicsFollow>();
        follow.target = target;
        follow.ReachForce = 4.0f;
        follow.ReachTorque = 0.05f;
        follow.weight = 0.0f;
        return follow;
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(Step);
    }

    TestSupport::LogCapture log;
    Scene scene;
    Rigidbody* body = nullptr;
    Transform* target = nullptr;
};

void ExpectNear(glm::vec3 got, glm::vec3 expected, float tolerance, const char* what) {
    EXPECT_LT(glm::distance(got, expected), tolerance)
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST_F(PhysicsFollowTest, OffAtWeightZeroThenPlacesTheTargetOnceAndPullsWithTheWeightedGains) {
    PhysicsFollow& follow = Bone({1, 2, 3});
    Steps(1);  // started: the start orientation is the identity
    follow.GetTransform().SetRotation(About(30, {0, 1, 0}));
    Steps(3);
    ExpectNear(body->LinearVelocity(), glm::vec3(0), 1e-6f, "no pull at weight 0");
    ExpectNear(body->AngularVelocity(), glm::vec3(0), 1e-6f, "no turn at weight 0");
    ExpectNear(target->Position(), {5, 5, 5}, 1e-6f, "the target is left alone");
    EXPECT_FALSE(follow.resetTargetPosition);

    follow.Weight(0.5f);
    Steps(1);
    ExpectNear(target->Position(), {1, 3, 3}, 1e-5f, "placed one unit above the body");
    EXPECT_TRUE(follow.resetTargetPosition);
    // (target - body) * ReachForce * 0.5 for one step.
    ExpectNear(body->LinearVelocity(), glm::vec3(0, 1, 0) * 4.0f * 0.5f * Step, 1e-5f,
               "half the position gain");
    // 30 degrees off about the vertical: -30 * ReachTorque * 0.5 for one step.
    ExpectNear(body->AngularVelocity(), glm::vec3(0, -30, 0) * 0.05f * 0.5f * Step, 1e-4f,
               "half the orientation gain");

    // Placed once: a target moved afterwards stays where it is put.
    body->SetLinearVelocity(glm::vec3(0));
    target->SetPosition({1, 2, 7});
    glm::vec3 toTarget = target->Position() - body->Position();
    Steps(1);
    ExpectNear(target->Position(), {1, 2, 7}, 1e-6f, "not placed again");
    ExpectNear(body->LinearVelocity(), toTarget * 4.0f * 0.5f * Step, 1e-4f,
               "pulled towards where the target now is");

    // Back to 0 stops the pull and re-arms the placement.
    follow.Weight(0.0f);
    glm::vec3 coasting = body->LinearVelocity();
    Steps(1);
    EXPECT_FALSE(follow.resetTargetPosition);
    ExpectNear(body->LinearVelocity(), coasting, 1e-6f, "no pull once off again");
    follow.Weight(0.5f);
    Steps(1);
    glm::vec3 placedFrom = follow.GetTransform().Position();
    EXPECT_LT(glm::distance(target->Position(), placedFrom + glm::vec3(0, 1, 0)), 0.01f)
        << "placed again above the body";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(PhysicsFollowTest, AnAnimatedBodyIsNotPulledButItsTargetIsPlaced) {
    PhysicsFollow& follow = Bone({0, 1, 0});
    body->SetKinematic(true);
    follow.weight = 1.0f;
    Steps(2);
    follow.GetTransform().SetRotation(About(90, {1, 0, 0}));
    Steps(2);
    ExpectNear(follow.GetTransform().Position(), {0, 1, 0}, 1e-6f, "it stays where it is posed");
    ExpectNear(target->Position(), {0, 2, 0}, 1e-5f, "the target waits above it");

    // Once physical (the fall), the waiting target pulls it.
    body->SetKinematic(false);
    follow.GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    Steps(1);
    ExpectNear(target->Position(), {0, 2, 0}, 1e-5f, "not placed again");
    ExpectNear(body->LinearVelocity(), glm::vec3(0, 1, 0) * 4.0f * Step, 1e-4f, "pulled up");
}

TEST_F(PhysicsFollowTest, AMissingBodyAndTargetAreOneErrorEachAndNoCrash) {
    SceneObject& bone = scene.CreateObject("Loose");
    PhysicsFollow& follow = bone.AddComponent<PhysicsFollow>();
    follow.weight = 1.0f;
    Steps(3);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.HasErrorContaining("[Loose] PhysicsFollow needs a Rigidbody"));
    EXPECT_TRUE(log.HasErrorContaining("[Loose] PhysicsFollow.target is not set"));
}

// The orientation pull of one step for a body turned away from its start
// orientation: the signed short way back, about the world axes.
struct TurnCase {
    const char* name;
    glm::quat start;
    glm::quat turn;         // applied about the world axes after the start
    glm::vec3 pullDegrees;  // expected angles, before the gain
    bool eitherWayAboutY;   // exactly half a turn: both ways are as short
};
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class RotationPull : public PhysicsFollowTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotationPull, TurnsTheBodyBackTheShortWay) {
    const TurnCase& c = GetParam();
    PhysicsFollow& follow = Bone({0, 0, 0}, c.start);
    follow.followPosition = false;
    Steps(1);  // started in its start orientation
    follow.GetTransform().SetRotation(c.turn * c.start);
    Steps(1);  // the body takes the new orientation while the follower is off
    follow.Weight(1.0f);
    Steps(1);
    glm::vec3 spin = body->AngularVelocity() / (0.05f * Step);  // back to degrees
    if (c.eitherWayAboutY) {
        EXPECT_NEAR(std::fabs(spin.y), 180.0f, 0.05f);
        EXPECT_NEAR(spin.x, 0.0f, 0.05f);
        EXPECT_NEAR(spin.z, 0.0f, 0.05f);
    } else {
        ExpectNear(spin, c.pullDegrees, 0.05f, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotationPull,
    ::testing::Values(
        TurnCase{"Yaw90", glm::quat(1, 0, 0, 0), About(90, {0, 1, 0}), {0, -90, 0}, false},
        TurnCase{
            "Yaw270GoesBackBy90", glm::quat(1, 0, 0, 0), About(270, {0, 1, 0}), {0, 90, 0}, false},
        TurnCase{"YawExactly180", glm::quat(1, 0, 0, 0), About(180, {0, 1, 0}), {0, 180, 0}, true},
        TurnCase{"TippedForward", glm::quat(1, 0, 0, 0), About(40, {1, 0, 0}), {-40, 0, 0}, false},
        // From a tilted start, a turn about the world vertical is pulled back
        // about the world vertical alone.
        TurnCase{
            "YawFromATiltedStart", About(40, {1, 0, 0}), About(90, {0, 1, 0}), {0, -90, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Arena
