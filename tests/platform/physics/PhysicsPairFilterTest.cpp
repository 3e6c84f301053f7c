// Which pairs the physics world makes: only those that can raise an event to
// someone on either object, or push a body. Every event a listener would
// have heard is still raised.
#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {

// Registered components hearing one kind of contact, and one hearing none
// (like the joints and followers on a ragdoll bone).
class HearsTriggersOnly : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
class HearsCollisionsOnly : public Component {
public:
    int enters = 0;
    void OnCollisionEnter(const Collision&) override { ++enters; }
};
class HearsNoContacts : public Component {
public:
    void Update() override {}
};
PLATFORM_REGISTER_COMPONENT(HearsTriggersOnly)
PLATFORM_REGISTER_COMPONENT(HearsCollisionsOnly)
PLATFORM_REGISTER_COMPONENT(HearsNoContacts)

namespace {

enum class Kind { Static, Kinematic, Dynamic };
// Who is on the object: nobody hearing contacts, a registered component
// hearing only triggers or only collisions, or a test recorder (a class
// the registry does not know, so it may hear anything).
enum class Ear { None, Triggers, Collisions, Recorder };

struct Side {
    Kind kind;
    bool trigger;
    Ear ear;
};

struct PairCase {
    const char* name;
    Side mover, other;
    bool paired;  // Bullet keeps the pair
    // Enters heard on the side that listens (the recorder counts both).
    int enters;
};

class PairFilter : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {
protected:
    int Pairs() { return Physics().BulletWorld().getPairCache()->getNumOverlappingPairs(); }

    SceneObject& Make(const std::string& name, glm::vec3 position, const Side& side) {
        SceneObject& o = Object(name, position);
        // Listeners first or last: both must count.
        if (side.ear == Ear::Triggers) o.AddComponent<HearsTriggersOnly>();
        With<BoxCollider>(o, side.trigger).SetSize({1, 1, 1});
        if (side.kind != Kind::Static) {
            auto& body = o.AddComponent<Rigidbody>();
            body.SetKinematic(side.kind == Kind::Kinematic);
            body.SetUseGravity(false);
        }
        o.AddComponent<HearsNoContacts>();
        if (side.ear == Ear::Collisions) o.AddComponent<HearsCollisionsOnly>();
        if (side.ear == Ear::Recorder) o.AddComponent<ContactRecorder>();
        return o;
    }
    static int Enters(SceneObject& o) {
        if (auto* c = o.GetComponent<HearsTriggersOnly>()) return c->enters;
        if (auto* c = o.GetComponent<HearsCollisionsOnly>()) return c->enters;
        if (auto* c = o.GetComponent<ContactRecorder>())
            return c->Count("trigger enter") + c->Count("collision enter");
        return 0;
    }
};

TEST_P(PairFilter, MakesThePairsSomeoneHearsOrThatPush) {
    const PairCase& c = GetParam();
    SceneObject& mover = Make("Mover", {0, 0, 0}, c.mover);
    SceneObject& other = Make("Other", {0.5f, 0, 0}, c.other);
    Frames(3);
    EXPECT_EQ(Pairs(), c.paired ? 1 : 0);
    EXPECT_EQ(Enters(mover) + Enters(other), c.enters);
}

constexpr Side StaticBox{Kind::Static, false, Ear::None};
constexpr Side KinematicBox{Kind::Kinematic, false, Ear::None};

const PairCase PairCases[] = {
    // A standing character's bones: kinematic against each other and the floor.
    {"KinematicOnStaticNobodyHears", KinematicBox, StaticBox, false, 0},
    {"KinematicOnKinematicNobodyHears", KinematicBox, KinematicBox, false, 0},
    // The same pairs with an ear on either side raise their events.
    {"KinematicOnStaticTheStaticHears",
     KinematicBox,
     {Kind::Static, false, Ear::Collisions},
     true,
     1},
    {"KinematicOnKinematicTheMoverHears",
     {Kind::Kinematic, false, Ear::Recorder},
     KinematicBox,
     true,
     1},
    {"SolidPairHeardOnlyForTriggers", {Kind::Kinematic, false, Ear::Triggers}, StaticBox, false, 0},
    // A ball's trigger and the character it flies into, a character's
    // capsule walking into a spawner's trigger.
    {"TriggerWhoseOwnerHears", {Kind::Kinematic, true, Ear::Triggers}, KinematicBox, true, 1},
    {"TriggerEnteredByAListener",
     {Kind::Kinematic, false, Ear::Recorder},
     {Kind::Static, true, Ear::None},
     true,
     1},
    {"TriggerNobodyHears", {Kind::Kinematic, true, Ear::None}, StaticBox, false, 0},
    {"TriggerHeardOnlyForCollisions",
     {Kind::Kinematic, true, Ear::Collisions},
     StaticBox,
     false,
     0},
    {"StaticOnStaticHeard", {Kind::Static, false, Ear::Recorder}, StaticBox, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PairFilter, ::testing::ValuesIn(PairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AListenerAddedToTouchingCollidersHearsTheEnterAndTheExit) {
    SceneObject& floor = Floor();
    SceneObject& bone = Box("Bone", {0, 0.1f, 0}, {0.3f, 0.3f, 0.3f});
    bone.AddComponent<Rigidbody>().SetKinematic(true);
    Frames(3);
    auto& events = floor.AddComponent<ContactRecorder>();
    Frames(3);
    EXPECT_EQ(events.Log(), std::vector<std::string>{"collision enter Bone"});
    bone.GetTransform().SetPosition({0, 3, 0});
    Frames(3);
    EXPECT_EQ(events.Log(),
              (std::vector<std::string>{"collision enter Bone", "collision exit Bone"}));
}

TEST_F(PhysicsTest, AKinematicPartTurnedDynamicLandsOnTheFloorAndBackRaisesNothing) {
    // The fall: a standing bone (kinematic, nobody hearing) becomes a body
    // that must rest on the floor, and stops pairing once kinematic again.
    Floor();
    SceneObject& bone = Box("Bone", {0, 0.6f, 0}, {0.3f, 0.3f, 0.3f});
    auto& body = bone.AddComponent<Rigidbody>();
    body.SetKinematic(true);
    Frames(3);
    auto pairs = [&] { return Physics().BulletWorld().getPairCache()->getNumOverlappingPairs(); };
    body.SetKinematic(false);
    Seconds(2.0f);
    EXPECT_NEAR(bone.GetTransform().Position().y, 0.15f, 0.05f);
    EXPECT_EQ(pairs(), 1);
    body.SetKinematic(true);
    Frames(3);
    EXPECT_EQ(pairs(), 0);
}

}  // namespace
}  // namespace Platform::Testing
