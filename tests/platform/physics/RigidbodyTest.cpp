/*
 * Puts one body at a time into the shared physics fixture, lets simulated time pass and compares
 * transform and body with hand-worked motion. Forces go in through a component that calls a stored
 * function on every fixed step, so they build up over time as they would in a game. The remaining
 * tests switch a body between kinematic and dynamic, parent it, teleport it or disable it, then
 * check that pose and physics still agree.
 */
#include <functional>

#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

// Runs `action` in every FixedUpdate, as game code applies forces.
class FixedAction : public Component {
public:
    std::function<void(Rigidbody&)> action;
    void FixedUpdate() override {
        // The Rigidbody is dereferenced unchecked, so an object that carries an action must also
        // have a body. An empty action is skipped.
        if (action) action(*GetComponent<Rigidbody>());
    }
};

SceneObject& MakeBody(PhysicsTest& test, Scene& scene, const std::string& name, glm::vec3 position,
                      float mass) {
    (void)test;
    SceneObject& o = scene.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto& body = o.AddComponent<Rigidbody>();
    body.SetMass(mass);
    o.AddComponent<SphereCollider>().SetRadius(0.25f);
    return o;
}

TEST_F(PhysicsTest, KinematicToDynamicFallsFreelyAndBack) {
    SceneObject& part = MakeBody(*this, scene, "Part", {0, 20, 0}, 3.0f);
    auto& body = *part.GetComponent<Rigidbody>();
    body.SetKinematic(true);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(part.GetTransform().Position().y, 20.0f);  // kinematic: gravity does nothing

    body.SetKinematic(false);
    Seconds(1.0f);
    // Half g t^2 = 4.9 m; Bullet's integrator gives a little more.
    float fallen = 20.0f - part.GetTransform().Position().y;
    // With velocity updated before position, 50 steps of 0.02 s add up to 9.81 * 0.0004 * 1275 =
    // 5.0 m.
    EXPECT_GT(fallen, 4.8f);
    EXPECT_LT(fallen, 5.1f);
    EXPECT_NEAR(body.LinearVelocity().y, -9.81f, 0.3f);

    body.SetKinematic(true);
    // Read right after the switch, so speed left over from the fall would show up as a drop below
    // this height.
    float heldAt = part.GetTransform().Position().y;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(part.GetTransform().Position().y, heldAt);
    // It follows its transform again.
    part.GetTransform().SetPosition({1, 2, 3});
    Frames(2);
    EXPECT_NEAR(glm::distance(body.Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
}

struct AccelerationCase {
    const char* name;
    float mass;
    bool forceMode;  // AddForce instead of AddAcceleration
    // Speed along x after one second. An acceleration of 2 gives 2 m/s at any mass, while a force
    // of 2 on mass 4 gives 2 / 4 = 0.5 m/s.
    float expectedSpeed;
};

class Accelerations : public PhysicsTest, public ::testing::WithParamInterface<AccelerationCase> {};

TEST_P(Accelerations, ChangeVelocityAsPromised) {
    const AccelerationCase& c = GetParam();
    SceneObject& o = MakeBody(*this, scene, "Body", {0, 0, 0}, c.mass);
    auto& body = *o.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    // Drag would eat into the 1 rad/s expected after one second of spinning up.
    body.SetAngularDrag(0.0f);
    bool forceMode = c.forceMode;
    o.AddComponent<FixedAction>().action = [forceMode](Rigidbody& rb) {
        if (forceMode) {
            rb.AddForce({2, 0, 0});
        } else {
            rb.AddAcceleration({2, 0, 0});
            rb.AddAngularAcceleration({0, 1, 0});
        }
    };
    Seconds(1.0f);  // 50 fixed steps
    EXPECT_NEAR(body.LinearVelocity().x, c.expectedSpeed, 0.05f * c.expectedSpeed);
    if (!c.forceMode) {
        EXPECT_NEAR(body.AngularVelocity().y, 1.0f, 0.05f);
    }
    // From rest the distance is half the final speed times one second: 1 m for a speed of 2.
    EXPECT_NEAR(o.GetTransform().Position().x, c.expectedSpeed / 2.0f, 0.1f * c.expectedSpeed);
}

INSTANTIATE_TEST_SUITE_P(Table, Accelerations,
                         ::testing::Values(AccelerationCase{"AccelerationLight", 1.0f, false, 2.0f},
                                           AccelerationCase{"AccelerationHeavy", 50.0f, false,
                                                            2.0f},
                                           AccelerationCase{"ForceLight", 1.0f, true, 2.0f},
                                           AccelerationCase{"ForceHeavy", 4.0f, true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DynamicChildWritesItsWorldPose) {
    Floor();
    SceneObject& holder = Object("Holder", {10, 3, 0});
    // The parent is both moved and turned, so a world pose written into the child's local one
    // would put the crate elsewhere.
    holder.GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject& crate = Object("Crate", {10, 3, 0}, 0, &holder.GetTransform());
    crate.AddComponent<Rigidbody>();
    crate.AddComponent<BoxCollider>().SetCenter({0, 0.5f, 0});
    Seconds(3.0f);
    glm::vec3 p = crate.GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-2f);
    // The box's bottom (origin, centre 0.5 above) rests on the floor.
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_NEAR(glm::distance(crate.GetComponent<Rigidbody>()->Position(), p), 0.0f, 1e-4f);
    EXPECT_EQ(holder.GetTransform().Position(), glm::vec3(10, 3, 0));
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBody) {
    SceneObject& o = MakeBody(*this, scene, "Ball", {0, 10, 0}, 1.0f);
    Seconds(0.5f);
    o.GetTransform().SetPosition({5, 50, 0});
    Frames(1);
    EXPECT_NEAR(o.GetTransform().Position().x, 5.0f, 1e-4f);
    EXPECT_GT(o.GetTransform().Position().y, 49.0f);
    Seconds(0.5f);
    // Even from rest, half a second of falling covers about 1.2 m, enough to pass below 49.
    EXPECT_LT(o.GetTransform().Position().y, 49.0f);  // and keeps falling
}

TEST_F(PhysicsTest, RemovingTheRigidbodyLeavesAStaticCollider) {
    SceneObject& o = MakeBody(*this, scene, "Ball", {0, 10, 0}, 1.0f);
    auto& body = *o.GetComponent<Rigidbody>();
    EXPECT_EQ(body.GetCollider(), o.GetComponent<Collider>());
    body.SetEnabled(false);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 10.0f);
    // Without its body the collider stays in place as a shape of its own and no longer points back
    // to a Rigidbody.
    EXPECT_EQ(o.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    body.SetEnabled(true);
    Seconds(0.5f);
    EXPECT_LT(o.GetTransform().Position().y, 9.0f);
}

}  // namespace
}  // namespace Platform::Testing
