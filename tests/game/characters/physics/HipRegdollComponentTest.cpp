// The object that stays above the hips: the bone's place on the ground
// plane, one unit above its parent's origin.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "characters/physics/HipRegdollComponent.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;

// In each row, expected takes x and z from the bone and y from the parent's height plus one. The
// bone's own height and the parent's x, z and yaw must not show in it.
struct HipCase {
    const char* name;
    glm::vec3 parentPosition;
    float parentYawDegrees;
    glm::vec3 bone;      // world position of the bone
    glm::vec3 expected;  // world position of the object
};
void PrintTo(const HipCase& c, std::ostream* os) {
    *os << c.name;
}

class HipRegdoll : public ::testing::TestWithParam<HipCase> {};

TEST_P(HipRegdoll, StandsAboveTheBoneOneUnitOverItsParent) {
    const HipCase& c = GetParam();
    TestSupport::LogCapture log;
    Scene scene;
    SceneObject& parent = scene.CreateObject("Character");
    parent.GetTransform().SetPositionAndRotation(
        c.parentPosition, glm::angleAxis(glm::radians(c.parentYawDegrees), glm::vec3(0, 1, 0)));
    SceneObject& hips = scene.CreateObject("Hips");
    hips.GetTransform().SetPosition(c.bone);
    SceneObject& above = scene.CreateObject("HipFollow", &parent.GetTransform());
    // An arbitrary offset the component has to overwrite. Left alone under a parent at the origin,
    // the object would stay at (4, 7, -2) and miss the expected place.
    above.GetTransform().SetLocalPosition({4, 7, -2});
    above.AddComponent<HipRegdollComponent>().targetBone = &hips.GetTransform();

    scene.Frame(1.0f / 60.0f);
    glm::vec3 got = above.GetTransform().Position();
    EXPECT_LT(glm::distance(got, c.expected), 1e-5f)
        << "got (" << got.x << ", " << got.y << ", " << got.z << ")";
    // It follows the bone as it slides.
    hips.GetTransform().Translate({0.5f, -0.2f, 0.25f});
    scene.Frame(1.0f / 60.0f);
    // The bone also sank by 0.2, but the expected shift has 0 in y: height comes from the parent,
    // which has not moved.
    EXPECT_LT(
        glm::distance(above.GetTransform().Position(), c.expected + glm::vec3(0.5f, 0, 0.25f)),
        1e-5f);
    EXPECT_TRUE(log.Errors().empty());
}

// In the last row the parent is at (-2, 2, 5), turned 90 degrees. The bone gives x 3 and z -1, the
// parent gives 2 + 1 = 3, so the result is (3, 3, -1) in world space. Writing the bone's position
// as a local one would fail here, though it passes in the first row.
INSTANTIATE_TEST_SUITE_P(
    Table, HipRegdoll,
    ::testing::Values(HipCase{"OnTheFloor", {0, 0, 0}, 0, {1, 0.9f, 2}, {1, 1, 2}},
                      HipCase{"UnderARaisedParent", {0, 2, 0}, 0, {3, 0.4f, -1}, {3, 3, -1}},
                      HipCase{
                          "UnderAMovedTurnedParent", {-2, 2, 5}, 90, {3, 0.4f, -1}, {3, 3, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HipRegdollMissingBone, IsOneErrorAndStaysPut) {
    TestSupport::LogCapture log;
    Scene scene;
    SceneObject& above = scene.CreateObject("HipFollow");
    above.GetTransform().SetPosition({1, 2, 3});
    above.AddComponent<HipRegdollComponent>();
    // Several frames, so that an error repeated per frame would be counted as three and not one.
    for (int i = 0; i < 3; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(above.GetTransform().Position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasErrorContaining("[HipFollow] HipRegdollComponent.targetBone is not set"));
}

}  // namespace
}  // namespace Arena
