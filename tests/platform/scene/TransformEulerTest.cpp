// The one Euler convention of the engine: degrees (x, y, z) of a rotation
// that turns by z about the z axis, then by x about the x axis, then by y
// about the y axis, all about fixed axes; each angle in [0, 360).
#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <vector>

#include "platform/scene/Transform.h"

namespace {

using Platform::Transform;

glm::quat About(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// The difference of two angles on the circle, in degrees.
float CircleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

struct EulerCase {
    const char* name;
    glm::quat rotation;
    glm::vec3 degrees;
};
void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << c.name;
}

class TransformEuler : public ::testing::TestWithParam<EulerCase> {};

TEST_P(TransformEuler, ToEulerGivesTheAnglesInZeroTo360) {
    const EulerCase& c = GetParam();
    for (glm::quat q : {c.rotation, -c.rotation}) {  // both signs name one rotation
        glm::vec3 got = Transform::ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f) << "axis " << i;
            EXPECT_LT(got[i], 360.0f) << "axis " << i;
            EXPECT_LT(CircleGap(got[i], c.degrees[i]), 1e-3f)
                << "axis " << i << ": got " << got[i] << ", expected " << c.degrees[i];
        }
    }
    // And back: the angles rebuild the same rotation.
    EXPECT_NEAR(std::fabs(glm::dot(Transform::FromEuler(c.degrees), c.rotation)), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransformEuler,
    ::testing::Values(
        EulerCase{"Identity", glm::quat(1, 0, 0, 0), {0, 0, 0}},
        EulerCase{"ZAlone", About(30, Z), {0, 0, 30}},
        EulerCase{"NegativeXWrapsTo330", About(-30, X), {330, 0, 0}},
        EulerCase{"YAt270", About(270, Y), {0, 270, 0}},
        EulerCase{"YAtExactly180", About(180, Y), {0, 180, 0}},
        EulerCase{"XAtTheTopOfItsRange", About(90, X), {90, 0, 0}},
        // z first, then x, then y about fixed axes: the later turn multiplies
        // from the left.
        EulerCase{"ZThenXThenY", About(40, Y) * About(20, X) * About(60, Z), {20, 40, 60}},
        EulerCase{"AllNegative", About(-100, Y) * About(-45, X) * About(-10, Z), {315, 260, 350}},
        // A hair below zero must not come out as 360.
        EulerCase{"TinyNegativeZ", About(-1e-5f, Z), {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// FromEuler skips the sine and cosine of angles that are exactly +0; the
// quaternion must keep the bits of the full matrix conversion (the animator
// writes it every frame, and a replayed match must play the same).
TEST(TransformFromEuler, GivesTheBitsOfTheFullMatrixConversion) {
    std::vector<glm::vec3> angles = {
        {0, 0, 0},     {-0.0f, 0, 0}, {0, -0.0f, 0},   {0, 0, -0.0f},    {-0.0f, -0.0f, -0.0f},
        {30, 0, 0},    {0, 30, 0},    {0, 0, 30},      {-95, 0, 10},     {0, 15, -8},
        {20, 40, 60},  {-170, 0, 10}, {90, 0, 0},      {180, 0, 0},      {0, 180, 0},
        {270, 0, 360}, {1e-6f, 0, 0}, {0, 0, -1e-30f}, {1e4f, -3e3f, 7}, {-15, 0, 0}};
    // What the pose driver feeds it: one angle swinging, or two.
    for (int i = -400; i <= 400; ++i) {
        float a = static_cast<float>(i) * 0.4375f + 0.01f * static_cast<float>(i % 7);
        angles.push_back({a, 0, 0});
        angles.push_back({0, a, 0});
        angles.push_back({0, 0, a});
        angles.push_back({a, 0, -0.5f * a});
        angles.push_back({0.3f * a, a, 0});
    }
    for (const glm::vec3& degrees : angles) {
        glm::vec3 r = glm::radians(degrees);
        glm::quat want = glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
        glm::quat got = Transform::FromEuler(degrees);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << "angles " << degrees.x << ", " << degrees.y << ", " << degrees.z << ": got " << got.w
            << " " << got.x << " " << got.y << " " << got.z << ", want " << want.w << " " << want.x
            << " " << want.y << " " << want.z;
    }
}

}  // namespace
