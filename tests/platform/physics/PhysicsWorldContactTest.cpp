/*
 * Runs scenes frame by frame and checks which enter and exit events the two sides of a collider
 * pair receive as they meet, part, change kind or are destroyed. Tests build objects with the
 * PhysicsTest helpers, attach ContactRecorder components, let frames pass and compare the recorded
 * lines. Where a whole log is compared, a missing, repeated or misplaced event fails the test as
 * surely as a wrong name. Recorders have to be attached before the frames whose events they should
 * hold. References to recorders stay in use while more objects are created, so components must not
 * move in memory.
 */
#include <algorithm>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

enum class TriggerShape { Box, Sphere, Capsule };
enum class Mover { Kinematic, Dynamic };
// Apart lets the walker leave by walking out the far side; Deactivated switches it off while it is
// still inside the trigger.
enum class Ending { Apart, Deactivated };

// A capsule character (radius 0.3, height 1.8) walks along +X through a
// static trigger at the origin, moved by setting its position every frame,
// the way navigation and the game move things.
class TriggerCrossing
    : public PhysicsTest,
      public ::testing::WithParamInterface<std::tuple<TriggerShape, Mover, bool, Ending>> {
protected:
    static constexpr float Speed = 3.0f;  // m/s
    static constexpr float MoverRadius = 0.3f;

    // The trigger's half width along X.
    float MakeTrigger(TriggerShape shape) {
        SceneObject& o = Object("Trigger", {0, 1, 0});
        triggerEvents = &o.AddComponent<ContactRecorder>();
        switch (shape) {
            case TriggerShape::Box:
                With<BoxCollider>(o, true).SetSize({1, 2, 1});
                return 0.5f;
            case TriggerShape::Sphere:
                With<SphereCollider>(o, true).SetRadius(0.5f);
                return 0.5f;
            case TriggerShape::Capsule: {
                auto& c = With<CapsuleCollider>(o, true);
                c.SetRadius(0.4f);
                c.SetHeight(2.0f);
                return 0.4f;
            }
        }
        // Each enumerator returns inside the switch, so this is reached only by a value outside
        // the enumeration.
        return 0.0f;
    }

    ContactRecorder* triggerEvents = nullptr;
};

// Runs once for each combination of shape, mover, sleep state and ending. The walker is moved
// through its transform and not by a velocity, so the events have to come from the world noticing
// the new position.
TEST_P(TriggerCrossing, EntersOnceAndExitsOnce) {
    auto [shape, mover, asleep, ending] = GetParam();
    float halfWidth = MakeTrigger(shape);

    SceneObject& walker = Object("Walker", {-3, 1, 0});
    auto& body = walker.AddComponent<Rigidbody>();
    body.SetKinematic(mover == Mover::Kinematic);
    body.SetUseGravity(false);
    auto& capsule = walker.AddComponent<CapsuleCollider>();
    capsule.SetRadius(MoverRadius);
    capsule.SetHeight(1.8f);
    auto& walkerEvents = walker.AddComponent<ContactRecorder>();
    Frames(2);
    // A sleeping body must still open and close pairs once its transform is moved.
    if (asleep) body.Sleep();

    // Centre position of the walker when the two surfaces first touch on the near side. For the
    // box it is -(0.5 + 0.3) = -0.8, for the capsule -(0.4 + 0.3) = -0.7.
    float touchX = -(halfWidth + MoverRadius);
    float step = Speed * FrameTime;
    // 99 means not entered yet. If no enter event arrives, the value stays and the upper bound
    // check below fails, since the walk stops near x = 3.
    float enteredAt = 99.0f;
    // The walk normally ends at x = 3, well clear of the trigger on the far side; the frame limit
    // keeps a walker that fails to move from looping forever.
    for (int frame = 0; frame < 200 && walker.GetTransform().Position().x < 3.0f; ++frame) {
        walker.GetTransform().Translate({step, 0, 0});
        scene.Frame(FrameTime);
        if (enteredAt == 99.0f && triggerEvents->Count("trigger enter") == 1)
            enteredAt = walker.GetTransform().Position().x;
        if (ending == Ending::Deactivated && triggerEvents->Count("trigger enter") == 1) {
            walker.SetActive(false);
            // The exit comes at once, not at the next step.
            EXPECT_EQ(triggerEvents->Count("trigger exit"), 1);
            // The loop has to stop here, as the walker is now inactive and its pair is already
            // closed.
            break;
        }
    }
    // Extra frames give a late or repeated event the chance to show up before the logs are
    // compared.
    Frames(5);

    EXPECT_EQ(triggerEvents->Log(),
              (std::vector<std::string>{"trigger enter Walker", "trigger exit Walker"}));
    // Enter on the step the shapes first overlap: the walker is at most one
    // fixed step of motion (plus a frame) past the touching point.
    EXPECT_GE(enteredAt, touchX - 0.01f);
    EXPECT_LE(enteredAt, touchX + 2.0f * step + 0.01f);
    // When the walker walked out, both sides must have heard of the pair, each log naming the
    // other object. After a deactivation only the trigger's log is checked.
    if (ending == Ending::Apart) {
        EXPECT_EQ(walkerEvents.Log(),
                  (std::vector<std::string>{"trigger enter Trigger", "trigger exit Trigger"}));
    }
}

// Builds names such as BoxKinematicAsleepApart. GoogleTest needs them unique and made of letters,
// digits and underscores, so each parameter has to add a part of its own.
std::string CrossingName(const ::testing::TestParamInfo<TriggerCrossing::ParamType>& info) {
    auto [shape, mover, asleep, ending] = info.param;
    std::string name = shape == TriggerShape::Box      ? "Box"
                       : shape == TriggerShape::Sphere ? "Sphere"
                                                       : "Capsule";
    name += mover == Mover::Kinematic ? "Kinematic" : "Dynamic";
    name += asleep ? "Asleep" : "Awake";
    name += ending == Ending::Apart ? "Apart" : "Deactivated";
    return name;
}

// Combine yields 3 x 2 x 2 x 2 = 24 cases, in which Bool supplies the asleep flag.
INSTANTIATE_TEST_SUITE_P(Table, TriggerCrossing,
                         ::testing::Combine(::testing::Values(TriggerShape::Box,
                                                              TriggerShape::Sphere,
                                                              TriggerShape::Capsule),
                                            ::testing::Values(Mover::Kinematic, Mover::Dynamic),
                                            ::testing::Bool(),
                                            ::testing::Values(Ending::Apart, Ending::Deactivated)),
                         CrossingName);

TEST_F(PhysicsTest, KinematicTriggerSweepingOverRestingBodyEntersAndExits) {
    // The ball's case: a kinematic trigger moved by position over a body that
    // has gone to sleep on the floor.
    Floor();
    SceneObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    Seconds(3.0f);
    // The sweep is only a test of a resting body if the crate really sleeps, so stop here if it
    // does not.
    ASSERT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());

    // With radius 0.25 and its centre at y = 0.2, the ball reaches 0.05 below the floor's surface
    // and overlaps the floor all the way. That is why the floor is entered first and not exited.
    SceneObject& ball = Ball("Ball", {-3, 0.2f, 0}, 0.25f, 0, true);
    ball.AddComponent<Rigidbody>().SetKinematic(true);
    auto& events = ball.AddComponent<ContactRecorder>();
    // 120 moves of 0.05 take the ball from x = -3 to x = 3. The crate spans -0.5 to 0.5, so with
    // the ball's radius the overlap lasts roughly from -0.75 to 0.75 and is over before the loop
    // ends.
    for (int i = 0; i < 120; ++i) {
        ball.GetTransform().Translate({0.05f, 0, 0});
        scene.Frame(FrameTime);
    }
    EXPECT_EQ(events.Count("trigger enter"), 2);  // floor and crate
    EXPECT_EQ(events.Count("trigger exit"), 1);   // the crate; the floor stays under it
    EXPECT_EQ(events.Log()[1], "trigger enter Crate");
}

// Each side gets its own view of one impact: the normal points towards the receiver, and the
// relative velocity is the other body's minus its own. The ball falls at about -5.4, so it sees 0
// - (-5.4) = 5.4 while the floor sees -5.4.
TEST_F(PhysicsTest, FallingBallReportsCollisionWithNormalAndVelocity) {
    SceneObject& floor = Floor();
    auto& floorEvents = floor.AddComponent<ContactRecorder>();
    SceneObject& ball = Ball("Ball", {0, 2, 0}, 0.5f);
    ball.AddComponent<Rigidbody>();
    auto& ballEvents = ball.AddComponent<ContactRecorder>();
    Seconds(2.0f);

    // Two seconds are enough to land and rest. A single line in the whole log also shows that the
    // contact did not break and reopen while the ball settled.
    ASSERT_EQ(ballEvents.Log(), std::vector<std::string>{"collision enter Floor"});
    ASSERT_EQ(floorEvents.Log(), std::vector<std::string>{"collision enter Ball"});
    // This reference and the one for the floor point into the recorders' entries, so they are read
    // before more frames run and add events.
    const Collision& onBall = ballEvents.entries[0].collision;
    EXPECT_NEAR(onBall.normal.y, 1.0f, 1e-3f);   // from the floor towards the ball
    EXPECT_GT(onBall.relativeVelocity.y, 3.0f);  // fell 1.5 m: about 5.4 m/s
    EXPECT_EQ(onBall.rigidbody, nullptr);        // the floor is static
    EXPECT_NEAR(onBall.point.y, 0.0f, 0.05f);
    const Collision& onFloor = floorEvents.entries[0].collision;
    EXPECT_NEAR(onFloor.normal.y, -1.0f, 1e-3f);
    EXPECT_LT(onFloor.relativeVelocity.y, -3.0f);
    EXPECT_EQ(onFloor.rigidbody, ball.GetComponent<Rigidbody>());

    // Teleported up and away: the contact ends.
    ball.GetTransform().SetPosition({0, 5, 0});
    Frames(3);
    EXPECT_EQ(ballEvents.Count("collision exit"), 1);
    EXPECT_EQ(floorEvents.Count("collision exit"), 1);
}

TEST_F(PhysicsTest, SweepOverARowOpensAndClosesEachPairOnce) {
    // The touching set grows and shrinks from step to step while pairs
    // overlap in time: each must still enter once and exit once, in the
    // order the sweep reaches them.
    constexpr int Posts = 5;
    // The posts have no Rigidbody and are not triggers; the sweeper supplies both the kinematic
    // body and the trigger.
    std::vector<ContactRecorder*> posts;
    for (int i = 0; i < Posts; ++i)
        posts.push_back(
            &Ball("Post" + std::to_string(i), {static_cast<float>(i) * 0.8f, 1, 0}, 0.2f)
                 .AddComponent<ContactRecorder>());
    // Radii 0.5 and 0.2 overlap while the centres are less than 0.7 apart. Posts stand 0.8 apart,
    // so Post1 opens near x = 0.1 while Post0 closes only near x = 0.7, and two pairs are open in
    // between.
    SceneObject& sweeper = Ball("Sweeper", {-2, 1, 0}, 0.5f, 0, true);
    sweeper.AddComponent<Rigidbody>().SetKinematic(true);
    auto& events = sweeper.AddComponent<ContactRecorder>();
    int mostOpen = 0;
    // 240 moves of 0.03 end at x = 5.2, past x = 3.9 where the last post is left, so each pair has
    // time to close.
    for (int frame = 0; frame < 240; ++frame) {
        sweeper.GetTransform().Translate({0.03f, 0, 0});
        scene.Frame(FrameTime);
        // Enters minus exits is the number of pairs open after this frame.
        mostOpen = std::max(mostOpen, events.Count("trigger enter") - events.Count("trigger exit"));
    }
    ASSERT_GE(mostOpen, 2) << "the pairs must overlap in time for this test to mean anything";
    for (int i = 0; i < Posts; ++i)
        EXPECT_EQ(posts[i]->Log(),
                  (std::vector<std::string>{"trigger enter Sweeper", "trigger exit Sweeper"}))
            << "Post" << i;
    std::vector<std::string> enters, exits;
    // Splits the sweeper's log into enters and exits and keeps the last word of each line, the
    // other object's name. This works because the post names hold no spaces.
    for (const std::string& line : events.Log())
        (line.starts_with("trigger enter") ? enters : exits)
            .push_back(line.substr(line.rfind(' ') + 1));
    std::vector<std::string> inOrder;
    for (int i = 0; i < Posts; ++i) inOrder.push_back("Post" + std::to_string(i));
    EXPECT_EQ(enters, inOrder);
    EXPECT_EQ(exits, inOrder);
}

// The boxes overlap by half their width, but neither has a Rigidbody, so the pair must stay
// silent.
TEST_F(PhysicsTest, StaticCollidersTouchingReportNothing) {
    Box("A", {0, 0, 0}, {1, 1, 1}).AddComponent<ContactRecorder>();
    auto& b = Box("B", {0.5f, 0, 0}, {1, 1, 1}).AddComponent<ContactRecorder>();
    Frames(10);
    EXPECT_TRUE(b.entries.empty());
}

TEST_F(PhysicsTest, LayerMatrixKeepsPairsApart) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 5, true);
    auto& events = zone.AddComponent<ContactRecorder>();
    // The setting is symmetric, so it is read back with the layers swapped. The 5 and 7 check
    // shows that other pairs of layers are unaffected.
    Physics().SetLayerCollision(5, 6, false);
    EXPECT_FALSE(Physics().GetLayerCollision(6, 5));
    EXPECT_TRUE(Physics().GetLayerCollision(5, 7));

    // The mover starts inside the zone, so only the layer setting holds back an enter event.
    SceneObject& mover = Ball("Mover", {0, 0, 0}, 0.3f, 6);
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    Frames(5);
    EXPECT_TRUE(events.entries.empty());

    // Allowed again while overlapping: enter at the next step.
    Physics().SetLayerCollision(5, 6, true);
    Frames(2);
    EXPECT_EQ(events.Log(), std::vector<std::string>{"trigger enter Mover"});

    // Moving the mover to a layer the zone ignores ends the pair.
    Physics().SetLayerCollision(5, 7, false);
    mover.SetLayer(7);
    Frames(3);
    EXPECT_EQ(events.Log(),
              (std::vector<std::string>{"trigger enter Mover", "trigger exit Mover"}));
}

// The kind of a pair depends on whether either collider is a trigger. Changing that while the
// shapes overlap must close the old kind before opening the new one, on both sides, though nothing
// has moved.
TEST_F(PhysicsTest, TriggerFlagFlippedMidContactEndsOneKindAndStartsTheOther) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto& events = zone.AddComponent<ContactRecorder>();
    SceneObject& mover = Ball("Mover", {0, 0, 0}, 0.3f);
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    auto& moverEvents = mover.AddComponent<ContactRecorder>();
    Frames(3);
    auto& shape = *zone.GetComponent<BoxCollider>();
    // The mover's sphere is not a trigger either, so with this flag off the pair counts as a
    // collision.
    shape.SetTrigger(false);
    Frames(3);
    shape.SetTrigger(true);
    Frames(3);
    const std::vector<std::string> expected = {"trigger enter Mover", "trigger exit Mover",
                                               "collision enter Mover", "collision exit Mover",
                                               "trigger enter Mover"};
    EXPECT_EQ(events.Log(), expected);
    EXPECT_EQ(moverEvents.Count("trigger enter"), 2);
    EXPECT_EQ(moverEvents.Count("collision exit"), 1);

    // A second trigger or a layer both sides still meet changes nothing.
    mover.GetComponent<SphereCollider>()->SetTrigger(true);
    mover.SetLayer(3);
    Frames(3);
    EXPECT_EQ(events.Log(), expected);
}

// Destroys its own object from inside its trigger enter.
class SelfDestroyOnTrigger : public Component {
public:
    // Chooses Destroy when true and DestroyNow when false.
    bool deferred = false;
    int enters = 0;
    // The destroy call has to stay the last thing done here. DestroyNow takes this component down
    // with its object, so no member may be touched after it.
    void OnTriggerEnter(Collider&) override {
        ++enters;
        if (deferred)
            GetScene().Destroy(GetSceneObject());
        else
            GetScene().DestroyNow(GetSceneObject());
    }
};

// The parameter is the deferred flag handed to each mover.
class DestroyInsideTrigger : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Both movers enter the zone in the same step, so one destroys itself while events for the other
// are still to be delivered. The zone must still hear a full enter and exit for each, with both
// enters ahead of the exits.
TEST_P(DestroyInsideTrigger, IsSafeAndClosesThePair) {
    bool deferred = GetParam();
    // The movers are made first, so theirs are the lower ids and their
    // handlers run before the trigger hears of the same pair.
    std::vector<SceneObject*> movers;
    for (const char* name : {"First", "Second"}) {
        SceneObject& m = Ball(name, {-2, 0, 0}, 0.3f);
        m.AddComponent<Rigidbody>().SetKinematic(true);
        m.AddComponent<SelfDestroyOnTrigger>().deferred = deferred;
        movers.push_back(&m);
    }
    SceneObject& zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
    auto& events = zone.AddComponent<ContactRecorder>();
    // The movers wait at x = -2, clear of the zone's edge at -0.5, so no trigger pair is open
    // before they are moved.
    Frames(2);
    // Last use of these pointers: in the frames that follow, both objects destroy themselves and
    // the pointers dangle.
    for (SceneObject* m : movers) m->GetTransform().SetPosition({0, 0, 0});
    // The count is taken just before the destruction, so only errors logged during it can fail the
    // comparison below.
    int errors = Log::ErrorCount();
    Frames(4);

    EXPECT_EQ(events.Log(),
              (std::vector<std::string>{"trigger enter First", "trigger enter Second",
                                        "trigger exit First", "trigger exit Second"}));
    // Only the zone's collider is left.
    EXPECT_EQ(Physics().ColliderCount(), 1u);
    EXPECT_EQ(Log::ErrorCount(), errors);
    // The world carries on.
    SceneObject& late = Ball("Late", {0, 0, 0}, 0.3f);
    late.AddComponent<Rigidbody>().SetKinematic(true);
    Frames(2);
    // First and Second made two enters, and Late makes the third.
    EXPECT_EQ(events.Count("trigger enter"), 3);
}

// Bool yields false and then true, giving the cases Now and Deferred.
INSTANTIATE_TEST_SUITE_P(NowAndDeferred, DestroyInsideTrigger, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Deferred" : "Now"; });

TEST_F(PhysicsTest, SceneTeardownWithOpenContactsDeliversNothing) {
    // A scene of its own is needed because the test has to destroy it while a contact is open; the
    // fixture's scene is not the test's to end.
    auto scenePtr = std::make_unique<Scene>("Teardown");
    SceneObject& zone = scenePtr->CreateObject("Zone");
    zone.AddComponent<BoxCollider>().SetTrigger(true);
    auto& events = zone.AddComponent<ContactRecorder>();
    // Both objects keep their default transforms and so overlap from the start.
    SceneObject& mover = scenePtr->CreateObject("Mover");
    mover.AddComponent<Rigidbody>().SetKinematic(true);
    mover.AddComponent<SphereCollider>();
    for (int i = 0; i < 3; ++i) scenePtr->Frame(FrameTime);
    // Without an open contact the teardown would prove nothing. The check also has to come before
    // the reset, which destroys the recorder that events refers to.
    ASSERT_EQ(events.Count("trigger enter"), 1);
    scenePtr.reset();  // must not call into half-destroyed objects (ASan)
}

}  // namespace
}  // namespace Platform::Testing
