// A CollisionListener hears contacts only while someone subscribes: the
// physics world makes no pair for it otherwise, and a subscription must
// still hear every contact a listener that had heard all along would pass
// on from then: the enter of one that begins after it, no enter for one
// already touching, and the exit of either.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tools/CollisionListener.h"
#include "platform/physics/PhysicsFixture.h"

namespace VantorTest {
namespace {

using Platform::SceneObject;
using Platform::SubscriptionId;
using Platform::Transform;

enum class Contact { Trigger, Collision };
enum class Act {
    Step,         // three frames, at least one physics step
    Subscribe,    // an enter and an exit handler
    Unsubscribe,  // both handlers
    MoveIn,       // onto the wall
    MoveOut,      // far from it
    Query,        // a ray: queries push the moved poses into Bullet
};

struct HearingCase {
    const char* name;
    bool startTouching;
    std::vector<Act> acts;
    std::vector<std::string> heard;
    int pairsAtEnd;
};

class Hearing : public Platform::Testing::PhysicsTest,
                public ::testing::WithParamInterface<std::tuple<Contact, HearingCase>> {
protected:
    static constexpr glm::vec3 Touching{0.5f, 0, 0};
    static constexpr glm::vec3 Apart{6, 0, 0};

    Platform::Event<Transform&>& EnterEvent(Vantor::Tools::CollisionListener& listener) {
        return kind == Contact::Trigger ? listener.TriggerEnterEvent : listener.CollisionEnterEvent;
    }
    Platform::Event<Transform&>& ExitEvent(Vantor::Tools::CollisionListener& listener) {
        return kind == Contact::Trigger ? listener.TriggetExitEvent : listener.CollisionExitEvent;
    }
    int Pairs() { return Physics().BulletWorld().getPairCache()->getNumOverlappingPairs(); }

    Contact kind = Contact::Trigger;
};

TEST_P(Hearing, PassesOnWhatAListenerThatHadHeardAllAlongWould) {
    kind = std::get<0>(GetParam());
    const HearingCase& c = std::get<1>(GetParam());
    // A character's capsule (kinematic) against a spawner's box (static).
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    SceneObject& mover =
        Box("Mover", c.startTouching ? Touching : Apart, {1, 1, 1}, 0, kind == Contact::Trigger);
    mover.AddComponent<Platform::Rigidbody>().SetKinematic(true);
    auto& listener = mover.AddComponent<Vantor::Tools::CollisionListener>();

    std::vector<std::string> heard;
    SubscriptionId enter = 0, exit = 0;
    for (Act act : c.acts) {
        switch (act) {
            case Act::Step:
                Frames(3);
                break;
            case Act::Subscribe:
                enter = EnterEvent(listener).Subscribe(
                    [&](Transform& t) { heard.push_back("enter " + t.GetSceneObject().Name()); });
                exit = ExitEvent(listener).Subscribe(
                    [&](Transform& t) { heard.push_back("exit " + t.GetSceneObject().Name()); });
                break;
            case Act::Unsubscribe:
                EnterEvent(listener).Unsubscribe(enter);
                ExitEvent(listener).Unsubscribe(exit);
                break;
            case Act::MoveIn:
                mover.GetTransform().SetPosition(Touching);
                break;
            case Act::MoveOut:
                mover.GetTransform().SetPosition(Apart);
                break;
            case Act::Query: {
                Platform::RaycastHit hit;
                Physics().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, Platform::PhysicsWorld::AllLayers,
                                  hit);
                break;
            }
        }
    }
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(Pairs(), c.pairsAtEnd);
}

using A = Act;
const HearingCase HearingCases[] = {
    {"NobodySubscribedMakesNoPair", true, {A::Step}, {}, 0},
    {"SubscribedWhileApartHearsTheContactThatFollows",
     false,
     {A::Step, A::Subscribe, A::MoveIn, A::Step, A::MoveOut, A::Step},
     {"enter Wall", "exit Wall"},
     0},
    {"SubscribedWhileTouchingHearsOnlyTheExit", true, {A::Step, A::Subscribe, A::Step}, {}, 1},
    {"SubscribedWhileTouchingHearsTheExitWhenItEnds",
     true,
     {A::Step, A::Subscribe, A::Step, A::MoveOut, A::Step},
     {"exit Wall"},
     0},
    // Moved in and pushed into Bullet by a query before anyone subscribed:
    // the contact still begins at the next step.
    {"SubscribedAsTheContactBeginsHearsTheEnter",
     false,
     {A::Step, A::MoveIn, A::Query, A::Subscribe, A::Step},
     {"enter Wall"},
     1},
    {"SubscribedBeforeTheFirstStepHearsTheEnter",
     true,
     {A::Subscribe, A::Step, A::MoveOut, A::Step},
     {"enter Wall", "exit Wall"},
     0},
    {"UnsubscribedDropsThePairAndHearsNothingMore",
     false,
     {A::Step, A::Subscribe, A::MoveIn, A::Step, A::Unsubscribe, A::Step},
     {"enter Wall"},
     0},
    {"ResubscribedWhileStillTouchingHearsOnlyTheExit",
     true,
     {A::Subscribe, A::Step, A::Unsubscribe, A::Step, A::Subscribe, A::Step, A::MoveOut, A::Step},
     {"enter Wall", "exit Wall"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Hearing,
                         ::testing::Combine(::testing::Values(Contact::Trigger, Contact::Collision),
                                            ::testing::ValuesIn(HearingCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Contact::Trigger
                                                    ? "Trigger"
                                                    : "Collision") +
                                    std::get<1>(info.param).name;
                         });

using ListenerPairs = Platform::Testing::PhysicsTest;

TEST_F(ListenerPairs, HearOnlyTheKindTheSubscribersListenTo) {
    // Subscribed to triggers only, like a character's pick-up: its capsule
    // walking into a spawner's box makes no pair, a ball's trigger does.
    Box("Spawner", {0, 0, 0}, {1, 1, 1});
    Box("BallTrigger", {0.5f, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, 0, true);
    SceneObject& capsule = Box("Capsule", {0.5f, 0, 0}, {1, 1, 1});
    capsule.AddComponent<Platform::Rigidbody>().SetKinematic(true);
    auto& listener = capsule.AddComponent<Vantor::Tools::CollisionListener>();
    std::vector<std::string> heard;
    listener.TriggerEnterEvent.Subscribe(
        [&](Transform& t) { heard.push_back(t.GetSceneObject().Name()); });
    Frames(3);
    EXPECT_EQ(heard, std::vector<std::string>{"BallTrigger"});
    EXPECT_EQ(Physics().BulletWorld().getPairCache()->getNumOverlappingPairs(), 1);
}

}  // namespace
}  // namespace VantorTest
