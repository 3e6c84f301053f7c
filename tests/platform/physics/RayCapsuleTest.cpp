// Rays against capsules and spheres (the aim's rays against characters):
// they hit the exact surface, nearest first, where a character's capsule or
// a lying bone really is.
#include <cmath>

#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

// A standing character's capsule (radius 0.4, 1.9 tall: its core from
// y = 0.45 to 1.55), a bone lying along x at (-3, 0.2, 3) (radius 0.1, its core from
// x = -3.15 to -2.85) and a ball of radius 0.3 at (3, 0.5, 0).
class RayTargets : public PhysicsTest {
protected:
    void SetUp() override {
        SceneObject& character = Object("Character", {0, 0, 0});
        auto& body = With<CapsuleCollider>(character);
        body.SetRadius(0.4f);
        body.SetHeight(1.9f);
        body.SetCenter({0, 1, 0});
        SceneObject& bone = Object("Bone", {-3, 0.2f, 3});
        bone.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        auto& limb = With<CapsuleCollider>(bone);
        limb.SetRadius(0.1f);
        limb.SetHeight(0.5f);
        Ball("Ball", {3, 0.5f, 0}, 0.3f);
        Frames(1);
    }
};

struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
    glm::vec3 normal;  // before normalising
};

class RaysAtShapes : public RayTargets, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaysAtShapes, HitTheSurfaceWhereItIs) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    bool found =
        Physics().Raycast(c.origin, c.direction, c.maxDistance, PhysicsWorld::AllLayers, hit);
    std::vector<RaycastHit> batch;
    Physics().RaycastEach(c.origin, {c.direction}, c.maxDistance, PhysicsWorld::AllLayers, batch);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].collider, found ? hit.collider : nullptr) << "the batch agrees";
    if (!c.expected) {
        EXPECT_FALSE(found) << "hit " << hit.collider->GetSceneObject().Name();
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::normalize(c.normal)), 0.0f, 1e-3f);
    EXPECT_NEAR(batch[0].distance, hit.distance, 1e-6f);
}

constexpr float Far = 20.0f;
const float Off = std::sqrt(0.4f * 0.4f - 0.2f * 0.2f);      // 0.2 off the middle of radius 0.4
const float BallOff = std::sqrt(0.3f * 0.3f - 0.1f * 0.1f);  // 0.1 off the middle of radius 0.3

INSTANTIATE_TEST_SUITE_P(
    Table, RaysAtShapes,
    ::testing::Values(
        RayCase{"CapsuleSide", {-5, 1, 0}, {1, 0, 0}, Far, "Character", 4.6f, {-1, 0, 0}},
        RayCase{"CapsuleSideOffTheMiddle",
                {-5, 1, 0.2f},
                {2, 0, 0},
                Far,
                "Character",
                5 - Off,
                {-Off, 0, 0.2f}},
        RayCase{"CapsuleTopFromAbove", {0, 5, 0}, {0, -1, 0}, Far, "Character", 3.05f, {0, 1, 0}},
        RayCase{"CapsuleCapAtAnAngle",
                {-5, 1.75f, 0},
                {1, 0, 0},
                Far,
                "Character",
                5 - Off,
                {-Off, 0.2f, 0}},
        RayCase{"CapsuleFromBelow", {0, -3, 0}, {0, 1, 0}, Far, "Character", 3.05f, {0, -1, 0}},
        RayCase{"CapsuleGrazedPast", {-5, 1, 0.401f}, {1, 0, 0}, Far, nullptr, 0, {}},
        RayCase{"CapsuleOutOfReach", {-5, 1, 0}, {1, 0, 0}, 4.5f, nullptr, 0, {}},
        RayCase{"CapsuleAtTheRaysEnd", {-5, 1, 0}, {1, 0, 0}, 4.61f, "Character", 4.6f, {-1, 0, 0}},
        RayCase{"LyingBoneFromAbove", {-3, 5, 3}, {0, -1, 0}, Far, "Bone", 4.7f, {0, 1, 0}},
        RayCase{"LyingBoneEnd", {-6, 0.2f, 3}, {1, 0, 0}, Far, "Bone", 2.75f, {-1, 0, 0}},
        RayCase{"BallFromAbove",
                {3.1f, 5, 0},
                {0, -1, 0},
                Far,
                "Ball",
                4.5f - BallOff,
                {0.1f, BallOff, 0}},
        RayCase{"NearestOfTwo", {6, 0.5f, 0}, {-1, 0, 0}, Far, "Ball", 2.7f, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A ray that starts inside a capsule (an aim from a character's chest) does
// not stop at its own surface: it meets what lies beyond.
TEST_F(RayTargets, ARayFromInsideACapsuleHitsWhatLiesBeyond) {
    scene.Find("Ball")->GetTransform().SetPosition({3, 1, 0});
    std::vector<RaycastHit> hits;
    Physics().RaycastEach({0, 1, 0}, {{1, 0, 0}}, Far, PhysicsWorld::AllLayers,
                          scene.Find("Character"), hits);
    ASSERT_NE(hits[0].collider, nullptr);
    EXPECT_EQ(hits[0].collider->GetSceneObject().Name(), "Ball");
    EXPECT_NEAR(hits[0].distance, 2.7f, 1e-4f);
}

}  // namespace
}  // namespace Platform::Testing
