#include <nlohmann/json.hpp>

#include "platform/assets/Template.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

// The physics components as a template file writes them.
TEST_F(PhysicsTest, ComponentsLoadFromATemplate) {
    Template arm("Templates/Arm.json", nlohmann::json::parse(R"({
        "name": "Arm",
        "children": [{
            "name": "Upper", "layer": 9,
            "transform": { "position": [0, 2, 0] },
            "components": [
                { "type": "CapsuleCollider", "radius": 0.1, "height": 0.6, "direction": 0, "center": [0.3, 0, 0] },
                { "type": "Rigidbody", "mass": 3, "isKinematic": true, "useGravity": true, "drag": 0.5 }
            ],
            "children": [{
                "name": "Lower", "layer": 9,
                "transform": { "position": [0.6, 0, 0] },
                "components": [
                    { "type": "CapsuleCollider", "radius": 0.1, "height": 0.6, "direction": 0, "center": [0.3, 0, 0] },
                    { "type": "Rigidbody", "mass": 2 },
                    { "type": "CharacterJoint", "connectedBody": { "ref": "Upper" },
                      "swing1Limit": 30, "swing2Limit": 10, "twistLimit": 5 }
                ]
            }]
        }, {
            "name": "Sensor",
            "components": [ { "type": "BoxCollider", "size": [2, 1, 3], "isTrigger": true } ]
        }]
    })"));
    SceneObject& root = scene.Instantiate(arm);
    Frames(2);

    SceneObject& upper = *root.Find("Upper");
    SceneObject& lower = *root.Find("Upper/Lower");
    auto& capsule = *upper.GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule.Radius(), 0.1f);
    EXPECT_EQ(capsule.Direction(), 0);
    EXPECT_EQ(capsule.Center(), glm::vec3(0.3f, 0, 0));
    auto& upperBody = *upper.GetComponent<Rigidbody>();
    EXPECT_TRUE(upperBody.IsKinematic());
    EXPECT_FLOAT_EQ(upperBody.Mass(), 3.0f);
    auto& joint = *lower.GetComponent<CharacterJoint>();
    EXPECT_EQ(joint.connectedBody.Get(), &upperBody);
    EXPECT_FLOAT_EQ(joint.swing1Limit, 30.0f);
    EXPECT_TRUE(joint.IsBuilt());
    EXPECT_TRUE(root.Find("Sensor")->GetComponent<Collider>()->IsTrigger());

    // The lower arm hangs from the kinematic upper arm instead of falling.
    Seconds(2.0f);
    EXPECT_GT(lower.GetTransform().Position().y, 1.2f);
    // The centre offset is honoured: a ray down the upper arm's axis hits
    // its shape, which starts at the object's origin.
    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({0.3f, 3, 0}, {0, -1, 0}, 5, PhysicsWorld::AllLayers, hit));
    EXPECT_EQ(hit.collider, &capsule);
    EXPECT_NEAR(hit.point.y, 2.1f, 5e-3f);  // convex casts are this exact
}

}  // namespace
}  // namespace Platform::Testing
