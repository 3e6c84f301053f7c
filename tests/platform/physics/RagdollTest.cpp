#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

constexpr int RagdollLayer = 9;

// A ten-part ragdoll of capsules, nested like a skeleton (torso -> head,
// arms, legs), standing on a floor. Every part starts kinematic.
class Ragdoll : public PhysicsTest {
protected:
    struct Part {
        SceneObject* object;
        Rigidbody* body;
        Joint* joint = nullptr;
        SceneObject* parent = nullptr;
        glm::vec3 anchorInParent{0.0f};  // the pivot in the parent's local space
    };
    std::vector<Part> parts;
    SceneObject* root = nullptr;
    // Whether the standing ragdoll's parts are out of the physics world
    // until it falls, as a standing character's are.
    bool keptOutWhileStanding = false;

    Part& AddPart(const std::string& name, Part* parent, glm::vec3 center, int axis, float radius,
                  float height, glm::vec3 pivot, bool hinge = false) {
        SceneObject& o = Object(name, center, RagdollLayer,
                                parent ? &parent->object->GetTransform() : &root->GetTransform());
        o.GetTransform().SetPosition(center);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetRadius(radius);
        capsule.SetHeight(height);
        capsule.SetDirection(axis);
        auto& body = o.AddComponent<Rigidbody>();
        body.SetKinematic(true);
        body.SetMass(2.0f);
        body.SetDetectCollisions(!keptOutWhileStanding);
        Part part{&o, &body};
        if (parent) {
            Joint* joint;
            if (hinge) {
                auto& h = o.AddComponent<HingeJoint>();
                h.axis = {0, 0, 1};
                h.minLimit = -120;
                h.maxLimit = 0;
                joint = &h;
            } else {
                joint = &o.AddComponent<CharacterJoint>();
            }
            joint->connectedBody = parent->body;
            joint->anchor = o.GetTransform().InverseTransformPoint(pivot);
            part.joint = joint;
            part.parent = parent->object;
            part.anchorInParent = parent->object->GetTransform().InverseTransformPoint(pivot);
        }
        parts.push_back(part);
        return parts.back();
    }

    void SetUp() override {
        Floor();
        root = &Object("Ragdoll", {0, 0, 0});
        parts.reserve(10);
        const float lift = 0.05f;
        Part& torso = AddPart("Torso", nullptr, {0, 1.2f + lift, 0}, 1, 0.15f, 0.6f, {});
        AddPart("Head", &torso, {0, 1.62f + lift, 0}, 1, 0.12f, 0.24f, {0, 1.5f + lift, 0});
        for (float side : {-1.0f, 1.0f}) {
            std::string s = side < 0 ? "L" : "R";
            Part& upper = AddPart("UpperArm" + s, &torso, {0.3f * side, 1.35f + lift, 0}, 0, 0.06f,
                                  0.3f, {0.15f * side, 1.35f + lift, 0});
            AddPart("Forearm" + s, &upper, {0.6f * side, 1.35f + lift, 0}, 0, 0.06f, 0.3f,
                    {0.45f * side, 1.35f + lift, 0}, true);
            Part& thigh = AddPart("Thigh" + s, &torso, {0.1f * side, 0.675f + lift, 0}, 1, 0.08f,
                                  0.45f, {0.1f * side, 0.9f + lift, 0});
            AddPart("Shin" + s, &thigh, {0.1f * side, 0.225f + lift, 0}, 1, 0.07f, 0.45f,
                    {0.1f * side, 0.45f + lift, 0}, true);
        }
        Frames(2);
        for (const Part& p : parts)
            standing.emplace_back(p.object->GetTransform().LocalPosition(),
                                  p.object->GetTransform().LocalRotation());
    }

    // Each part's authored local pose.
    std::vector<std::pair<glm::vec3, glm::quat>> standing;

    void SetKinematic(bool kinematic) {
        for (Part& p : parts) p.body->SetKinematic(kinematic);
    }

    // How far apart the two halves of each joint are, world units.
    float WidestJointGap() const {
        float widest = 0.0f;
        for (const Part& p : parts) {
            if (!p.joint) continue;
            glm::vec3 own = p.object->GetTransform().TransformPoint(p.joint->anchor);
            glm::vec3 other = p.parent->GetTransform().TransformPoint(p.anchorInParent);
            widest = std::max(widest, glm::distance(own, other));
        }
        return widest;
    }
};

TEST_F(Ragdoll, FallsAndRestsOnTheFloorThenFollowsItsPartsAgain) {
    ASSERT_EQ(parts.size(), 10u);
    for (const Part& p : parts)
        if (p.joint) {
            EXPECT_TRUE(p.joint->IsBuilt()) << p.object->Name();
        }

    SetKinematic(false);
    parts[0].body->SetLinearVelocity({0, 0, 1.5f});  // a hit in the back
    Seconds(5.0f);

    float highestTorso = parts[0].object->GetTransform().Position().y;
    EXPECT_LT(highestTorso, 0.5f) << "the torso should lie on the floor";
    for (const Part& p : parts) {
        EXPECT_GT(p.object->GetTransform().Position().y, 0.0f)
            << p.object->Name() << " sank into the floor";
        EXPECT_LT(glm::length(p.body->LinearVelocity()), 0.1f)
            << p.object->Name() << " is still moving";
        if (p.joint) {
            EXPECT_TRUE(p.joint->IsBuilt()) << p.object->Name();
        }
    }
    EXPECT_LT(WidestJointGap(), 0.005f);

    // Back to kinematic: the parts hold still, then follow the animation.
    SetKinematic(true);
    std::vector<glm::vec3> held;
    for (const Part& p : parts) held.push_back(p.object->GetTransform().Position());
    Seconds(1.0f);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_NEAR(glm::distance(parts[i].object->GetTransform().Position(), held[i]), 0.0f,
                    1e-4f);

    root->GetTransform().Translate({2, 0, 0});
    parts[1].object->GetTransform().SetLocalEulerAngles({0, 45, 0});  // the head turns
    Frames(2);
    for (const Part& p : parts) {
        EXPECT_NEAR(glm::distance(p.body->Position(), p.object->GetTransform().Position()), 0.0f,
                    1e-4f)
            << p.object->Name();
        EXPECT_NEAR(std::abs(glm::dot(p.body->Rotation(), p.object->GetTransform().Rotation())),
                    1.0f, 1e-4f)
            << p.object->Name();
    }

    // And it can fall again: the joints survived both switches.
    SetKinematic(false);
    Seconds(3.0f);
    EXPECT_LT(WidestJointGap(), 0.005f);
}

TEST_F(Ragdoll, HoldsItsJointsTogetherAllThroughTheFall) {
    // Not only at rest: all through the fall its joints never visibly part
    // (a solver with fewer passes lets the limbs drift apart mid-fall) and
    // no part goes through the floor.
    SetKinematic(false);
    parts[0].body->SetLinearVelocity({0, 0, 1.5f});
    float widest = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1);
        widest = std::max(widest, WidestJointGap());
        for (const Part& p : parts)
            ASSERT_GT(p.object->GetTransform().Position().y, 0.0f)
                << p.object->Name() << " sank into the floor at frame " << frame;
    }
    EXPECT_LT(widest, 0.06f);
    EXPECT_LT(WidestJointGap(), 0.005f);
}

TEST_F(Ragdoll, SurvivesManySwitchesWhereverItWasCarried) {
    // Fall, get carried elsewhere and stood up, fall again, some falls cut
    // short. Carrying the kinematic parts is a jump of metres in one step:
    // a fall must start from rest, not with the speed of that jump, however
    // many fixed steps the last frames happened to hold.
    for (int round = 0; round < 6; ++round) {
        glm::vec3 spot(static_cast<float>(round) * 3.0f - 8.0f, 0, static_cast<float>(round % 2));
        SetKinematic(true);
        root->GetTransform().SetPosition(spot);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            Transform& part = parts[i].object->GetTransform();
            part.SetLocalPosition(standing[i].first);
            part.SetLocalRotation(standing[i].second);
        }
        Frames(1 + round % 2);  // one fixed step or two since the jump
        for (const Part& p : parts)
            ASSERT_NEAR(glm::distance(p.body->Position(), p.object->GetTransform().Position()),
                        0.0f, 1e-4f)
                << "round " << round << ": " << p.object->Name() << " does not follow";

        SetKinematic(false);
        for (const Part& p : parts)
            EXPECT_LT(glm::length(p.body->LinearVelocity()), 0.01f)
                << "round " << round << ": " << p.object->Name() << " starts moving";
        bool cutShort = round % 3 == 1;
        Seconds(cutShort ? 0.3f : 3.0f);
        for (const Part& p : parts) {
            glm::vec3 at = p.object->GetTransform().Position();
            EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(spot.x, spot.z)), 1.5f)
                << "round " << round << ": " << p.object->Name() << " fell far from its spot";
            EXPECT_GT(at.y, 0.0f) << "round " << round << ": " << p.object->Name();
        }
        if (!cutShort) {
            EXPECT_LT(WidestJointGap(), 0.005f) << "round " << round;
        }
    }
}

TEST_F(Ragdoll, JointGoesDownWithItsConnectedBodyAndComesBack) {
    Part& head = parts[1];
    Collider& torsoShape = *parts[0].object->GetComponent<Collider>();
    torsoShape.SetEnabled(false);  // the torso's body leaves the world
    EXPECT_FALSE(head.joint->IsBuilt());
    SetKinematic(false);
    Frames(12);
    // Not pinned to the world in the meantime: the head falls freely.
    EXPECT_FALSE(head.joint->IsBuilt());
    EXPECT_LT(head.object->GetTransform().Position().y, 1.6f);

    SetKinematic(true);
    torsoShape.SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(head.joint->IsBuilt());
}

TEST_F(Ragdoll, AJointTiedToAnotherBodyWhileOutIsBuiltAnewForThatBody) {
    Part& head = parts[1];
    Part& arm = parts[2];
    Collider& torsoShape = *parts[0].object->GetComponent<Collider>();
    torsoShape.SetEnabled(false);  // the neck joint leaves Bullet, kept
    head.joint->connectedBody = arm.body;
    torsoShape.SetEnabled(true);
    Frames(2);
    ASSERT_TRUE(head.joint->IsBuilt());

    // Only the head moves by itself; the animated arm carries it along.
    head.body->SetKinematic(false);
    glm::vec3 from = head.object->GetTransform().Position();
    arm.object->GetTransform().Translate({1, 0, 0});
    Seconds(1.0f);
    glm::vec3 to = head.object->GetTransform().Position();
    EXPECT_NEAR(to.x - from.x, 1.0f, 0.1f) << "the head hangs on the arm, not on the torso";
}

// The same ragdoll with its parts kept in the world as kinematic bodies
// while it stands, or out of it (detectCollisions off) until it falls.
class StandingRagdoll : public Ragdoll, public ::testing::WithParamInterface<bool> {
protected:
    ContactRecorder* floorHears = nullptr;
    void SetUp() override {
        keptOutWhileStanding = GetParam();
        Ragdoll::SetUp();
        floorHears = &scene.Find("Floor")->AddComponent<ContactRecorder>();
        Frames(2);
    }
    void Fall() {
        for (Part& p : parts) {
            p.body->SetKinematic(false);
            p.body->SetDetectCollisions(true);
        }
    }
    void StandUp() {
        for (Part& p : parts) {
            p.body->SetDetectCollisions(!keptOutWhileStanding);
            p.body->SetKinematic(true);
        }
    }
    // The name of the first thing a ray straight down onto `x, z` hits.
    std::string HitFromAbove(glm::vec3 at) {
        RaycastHit hit;
        if (!Physics().Raycast({at.x, 5, at.z}, {0, -1, 0}, 10.0f, PhysicsWorld::AllLayers, hit))
            return "nothing";
        return hit.collider->GetSceneObject().Name();
    }
    // How far the head is turned about the neck's twist axis (the
    // joint's default X axis) from its authored pose, degrees.
    float HeadTwist() const {
        glm::quat relative = glm::inverse(parts[0].object->GetTransform().Rotation()) *
                             parts[1].object->GetTransform().Rotation();
        return glm::degrees(2.0f * std::atan2(std::abs(relative.x), std::abs(relative.w)));
    }
};

TEST_P(StandingRagdoll, FallsFromItsAnimatedPoseLandsAndGetsUpWhereItLies) {
    bool out = keptOutWhileStanding;
    glm::vec3 torsoAt = parts[0].object->GetTransform().Position();
    // Standing: out of the world, nothing to hit, hear or join.
    EXPECT_EQ(Physics().ColliderCount(), out ? 1u : 1u + parts.size());
    EXPECT_EQ(HitFromAbove(torsoAt), out ? "Floor" : "Head");
    EXPECT_EQ(Names(Physics().OverlapSphere(torsoAt, 0.05f, PhysicsWorld::AllLayers)),
              out ? std::vector<std::string>{} : std::vector<std::string>{"Torso"});
    for (const Part& p : parts)
        if (p.joint) {
            EXPECT_EQ(p.joint->IsBuilt(), !out) << p.object->Name();
        }
    EXPECT_TRUE(floorHears->entries.empty());

    // The animation walks it elsewhere and turns its head past the neck's
    // twist limit (20 degrees): the joint, built only now, still counts
    // from the authored pose and turns the head back.
    glm::vec3 spot{3, 0, 1};
    root->GetTransform().SetPosition(spot);
    parts[1].object->GetTransform().SetLocalEulerAngles({70, 0, 0});
    Frames(2);
    Fall();
    EXPECT_EQ(Physics().ColliderCount(), 1u + parts.size());
    for (const Part& p : parts) {
        EXPECT_NEAR(glm::distance(p.body->Position(), p.object->GetTransform().Position()), 0.0f,
                    1e-4f)
            << p.object->Name() << " does not start where the animation left it";
        EXPECT_LT(glm::length(p.body->LinearVelocity()), 1e-4f) << p.object->Name();
    }
    parts[0].body->SetLinearVelocity({0, 0, 1.5f});  // a hit in the back
    Seconds(4.0f);
    for (const Part& p : parts) {
        glm::vec3 at = p.object->GetTransform().Position();
        EXPECT_GT(at.y, 0.0f) << p.object->Name() << " sank into the floor";
        EXPECT_LT(glm::length(p.body->LinearVelocity()), 0.1f) << p.object->Name();
        EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(spot.x, spot.z)), 1.5f)
            << p.object->Name() << " fell far from where it stood";
        if (p.joint) {
            EXPECT_TRUE(p.joint->IsBuilt()) << p.object->Name();
        }
    }
    EXPECT_LT(parts[0].object->GetTransform().Position().y, 0.5f) << "it lies down";
    EXPECT_LT(WidestJointGap(), 0.005f);
    EXPECT_LT(HeadTwist(), 30.0f);
    int landed = floorHears->Count("collision enter");
    EXPECT_GT(landed, 0) << "the floor hears the parts land";

    // Getting up: the parts hold where they lie, out of the world again;
    // every landing the floor heard is closed.
    std::vector<glm::vec3> lying;
    for (const Part& p : parts) lying.push_back(p.object->GetTransform().Position());
    StandUp();
    EXPECT_EQ(Physics().ColliderCount(), out ? 1u : 1u + parts.size());
    if (out) {
        EXPECT_EQ(floorHears->Count("collision exit"), landed);
        for (const Part& p : parts)
            if (p.joint) {
                EXPECT_FALSE(p.joint->IsBuilt()) << p.object->Name();
            }
    }
    Frames(3);
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_NEAR(glm::distance(parts[i].object->GetTransform().Position(), lying[i]), 0.0f,
                    1e-4f)
            << parts[i].object->Name();

    // Stood up where it lies, and down again from there.
    glm::vec3 middle{0.0f};
    for (const glm::vec3& at : lying) middle += at / static_cast<float>(lying.size());
    root->GetTransform().SetPosition({middle.x, 0, middle.z});
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].object->GetTransform().SetLocalPosition(standing[i].first);
        parts[i].object->GetTransform().SetLocalRotation(standing[i].second);
    }
    Frames(2);
    Fall();
    Seconds(3.0f);
    for (const Part& p : parts) {
        glm::vec3 at = p.object->GetTransform().Position();
        EXPECT_GT(at.y, 0.0f) << p.object->Name();
        EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(middle.x, middle.z)), 1.5f)
            << p.object->Name();
    }
    EXPECT_LT(WidestJointGap(), 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Parts, StandingRagdoll, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "OutWhileStanding"
                                                           : "KinematicWhileStanding");
                         });

}  // namespace
}  // namespace Platform::Testing
