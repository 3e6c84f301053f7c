// The generic state machine: switch order, nested switches, refused keys and
// the component's enable sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/PersonStates.h"
#include "characters/StateMachineObject.h"
#include "framework/tools/FramerokExtensions.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

// Unknown is registered in no machine here, so it serves both as the key a machine must refuse and
// as the "do not jump" value in Recording.
enum class Key { A = 0, B = 1, C = 2, Unknown = 9 };

// One global log for states, listeners and component hooks, so a single vector comparison checks
// their relative order. It outlives each test, so every test that compares it clears it first.
std::vector<std::string> journal;

std::string Name(Key k) {
    return k == Key::A ? "A" : k == Key::B ? "B" : k == Key::C ? "C" : "?";
}

class Recording : public IState<Key> {
public:
    // jumpTo is the key OnEnter switches to. With the default, Unknown, the state simply stays
    // entered.
    Recording(StateMachine<Key>& m, Key k, Key jumpTo = Key::Unknown)
        : IState(m, k), jumpTo(jumpTo) {}
    void Tick() override { journal.push_back(Name(StateType()) + ".Tick"); }
    // Writes a line on both sides of the nested switch, so the journal shows what ran inside it.
    // For A with jumpTo B, all of A.Exit, B.Enter, B.EnterEnds and the report fall between A.Enter
    // and A.EnterEnds.
    void OnEnter() override {
        journal.push_back(Name(StateType()) + ".Enter");
        if (jumpTo != Key::Unknown) stateMachine.SetState(jumpTo);
        journal.push_back(Name(StateType()) + ".EnterEnds");
    }
    void OnExit() override { journal.push_back(Name(StateType()) + ".Exit"); }

private:
    Key jumpTo;
};

struct Listener {
    void Heard(Key k) { journal.push_back("heard " + Name(k)); }
};

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        machine.AddState(
            std::make_unique<Recording>(machine, Key::A, Key::B));  // A moves on at once
        machine.AddState(std::make_unique<Recording>(machine, Key::B));
        machine.AddState(std::make_unique<Recording>(machine, Key::C));
        // Subscribed after the states are added and before any switch, so even the first SetState
        // of a test is reported.
        machine.OnStateChange.Subscribe(&listener, &Listener::Heard);
    }
    StateMachine<Key> machine;
    Listener listener;
};

TEST_F(StateMachineTest, ReEnteringTheCurrentStateExitsAndEntersItOnce) {
    machine.SetState(Key::C);
    journal.clear();
    // Asking for the current key is a full switch, not a no-op: exit, entry and one report, in
    // that order.
    machine.SetState(Key::C);
    EXPECT_EQ(journal, (std::vector<std::string>{"C.Exit", "C.Enter", "C.EnterEnds", "heard C"}));
}

TEST_F(StateMachineTest, ASwitchFromInsideOnEnterCompletesFirstAndIsReportedTwice) {
    machine.SetState(Key::C);
    journal.clear();
    machine.SetState(Key::A);
    // The outer switch reports only after A's OnEnter has returned, and it passes the key that is
    // current by then. That is B, so "heard B" comes twice and "heard A" never.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"C.Exit", "A.Enter", "A.Exit", "B.Enter", "B.EnterEnds",
                                        "heard B", "A.EnterEnds", "heard B"}));
    EXPECT_EQ(machine.CurrentState()->StateType(), Key::B);
}

TEST_F(StateMachineTest, UnknownKeyAndDuplicateAreRefusedLeavingEverythingUnchanged) {
    machine.SetState(Key::C);
    journal.clear();
    TestSupport::LogCapture log;
    EXPECT_FALSE(machine.SetState(Key::Unknown));
    EXPECT_TRUE(journal.empty()) << "no exit, no entry, no report";
    EXPECT_EQ(machine.CurrentState()->StateType(), Key::C);

    // The pointer is kept because a replacement would carry the same key B; only its address can
    // tell the two states apart.
    IState<Key>* first = machine.GetState(Key::B);
    EXPECT_FALSE(machine.AddState(std::make_unique<Recording>(machine, Key::B)));
    EXPECT_EQ(machine.GetState(Key::B), first) << "the first registration stays";
    // One error for the refused switch and one for the refused registration.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(PersonStatesTest, MessagesAndGetNameUseTheStatesNames) {
    using Vantor::Extensions::FramerokExtensions;
    EXPECT_EQ(FramerokExtensions::GetName(PersonStates::RunAwayFromEnemyWithBall),
              "RunAwayFromEnemyWithBall");
    EXPECT_EQ(FramerokExtensions::GetNames(
                  std::vector<PersonStates>{PersonStates::Idle, PersonStates::Fallen}),
              (std::vector<std::string>{"Idle", "Fallen"}));

    // Has no states at all, so any switch is refused; the error must name the state as text, not
    // as a number.
    StateMachine<PersonStates> machine;
    TestSupport::LogCapture log;
    machine.SetState(PersonStates::Fallen);
    // Fatal on purpose: the next line indexes the first error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Fallen"), std::string::npos) << log.Errors()[0];
}

// Journals each hook the base component calls, so the tests can check the order: GetComponents,
// Init, LoadStates, then SetInitialState, which shows up as A.Enter.
class TestMachine : public StateMachineObject<Key> {
public:
    // Counts LoadStates calls, to tell a rebuild from a mere re-entry.
    int builds = 0;
    void GetComponents() override { journal.push_back("GetComponents"); }
    void Init() override { journal.push_back("Init"); }
    void LoadStates() override {
        ++builds;
        journal.push_back("LoadStates");
        GetStateMachine().AddState(std::make_unique<Recording>(GetStateMachine(), Key::A, Key::B));
        GetStateMachine().AddState(std::make_unique<Recording>(GetStateMachine(), Key::B));
        GetStateMachine().AddState(std::make_unique<Recording>(GetStateMachine(), Key::C));
        GetStateMachine().OnStateChange.Subscribe(
            [](Key k) { journal.push_back("heard " + Name(k)); });
    }
    // A jumps to B while it is being entered, so the component settles in B although A is what was
    // asked for.
    void SetInitialState() override { GetStateMachine().SetState(Key::A); }
    void Switch(Key k) { GetStateMachine().SetState(k); }
};

TEST(StateMachineObjectTest, FirstEnableBuildsReEnableOnlyReEntersTheInitialState) {
    journal.clear();
    Platform::Scene scene;
    // Adding the component to an active object runs the whole enable sequence before the call
    // returns; the journal is complete without a frame.
    auto& m = scene.CreateObject("Unit").AddComponent<TestMachine>();
    EXPECT_EQ(journal, (std::vector<std::string>{"GetComponents", "Init", "LoadStates", "A.Enter",
                                                 "A.Exit", "B.Enter", "B.EnterEnds", "heard B",
                                                 "A.EnterEnds", "heard B"}));
    // The public mirror must follow the nested switch and not stop at A.
    EXPECT_EQ(m.currentState, Key::B);
    EXPECT_TRUE(m.isEnabled);

    scene.Frame(1.0f / 60);
    // Moves away from B so that the re-enable below has a different state to leave: C.Exit then
    // shows that C survived the disabled time.
    m.Switch(Key::C);
    journal.clear();
    m.SetEnabled(false);
    scene.Frame(1.0f / 60);
    EXPECT_TRUE(journal.empty()) << "disabled: no tick, and the current state is not exited";

    m.SetEnabled(true);
    EXPECT_EQ(m.builds, 1) << "states are built once";
    // Only the first entry is checked, since the switch through A to B follows it as in the first
    // enable.
    EXPECT_EQ(journal.front(), "C.Exit");
    EXPECT_EQ(m.currentState, Key::B);
    journal.clear();
    scene.Frame(1.0f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"B.Tick"}));
}

TEST(StateMachineObjectTest, ANeverEnabledComponentNeverBuildsOrTicks) {
    journal.clear();
    Platform::Scene other;
    Platform::SceneObject& parked = other.CreateObject("Parked");
    // Must come before AddComponent: on an active object the component would build its states at
    // once.
    parked.SetActive(false);
    auto& never = parked.AddComponent<TestMachine>();
    for (int i = 0; i < 3; ++i) other.Frame(1.0f / 60);
    EXPECT_EQ(never.builds, 0);
    EXPECT_FALSE(never.isEnabled);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace Arena
