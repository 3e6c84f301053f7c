/*
 * Exercises typed signals and the hub that hands out one shared instance per signal class. A test
 * fetches a signal with SignalHub::Get, adds lambdas or member functions as listeners, dispatches,
 * and compares a log or counter with the calls expected. The harder cases change the listener
 * list, or forget every instance, while a dispatch is still running. Hub state outlives a single
 * test, so the fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/SignalHub.h"

namespace Platform {
namespace {

struct FakeUnit {
    int TeamID = 0;
};

// Declared the way the game declares its signals.
class SwapTeamSignal : public Signal<FakeUnit*, int> {};
class MoneyChangeSignal : public Signal<float> {};
class EnableAllStateMachinesSignal : public Signal<bool> {};

// Stands for a listener object with a member function. It borrows `calls`, so the vector must
// outlive every dispatch that reaches the object.
struct SwapTeamSystem {
    std::vector<std::string>* calls;
    std::string name;
    void SpawnTeam(FakeUnit* unit, int teamId) {
        unit->TeamID = teamId;
        calls->push_back(name + ":" + std::to_string(teamId));
    }
};

class SignalHubTest : public ::testing::Test {
protected:
    // The instance count and listener counts are checked exactly, so nothing may be left over from
    // an earlier test.
    void SetUp() override { SignalHub::ForgetAll(); }
    // Many listeners capture locals of the test body by reference. Dropping them here keeps a
    // later dispatch from reaching variables that no longer exist.
    void TearDown() override { SignalHub::ForgetAll(); }
};

TEST_F(SignalHubTest, GetReturnsOneInstancePerClass) {
    auto first = SignalHub::Get<SwapTeamSignal>();
    auto again = SignalHub::Get<SwapTeamSignal>();
    auto other = SignalHub::Get<MoneyChangeSignal>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    // The two pointers have unrelated signal types, so they are cast to their common base before
    // being compared.
    EXPECT_NE(static_cast<SignalBase*>(first.get()), static_cast<SignalBase*>(other.get()));
    EXPECT_EQ(SignalHub::InstanceCount(), 2u);
}

TEST_F(SignalHubTest, DispatchCallsListenersInTheOrderAdded) {
    std::vector<std::string> calls;
    SwapTeamSystem system{&calls, "system"};
    FakeUnit unit;
    auto signal = SignalHub::Get<SwapTeamSignal>();
    signal->AddListener(
        [&](FakeUnit*, int team) { calls.push_back("first:" + std::to_string(team)); });
    signal->AddListener(&system, &SwapTeamSystem::SpawnTeam);
    // Reads TeamID, which the member function added before it has just written. Seeing 3 rather
    // than the initial 0 shows that the listeners run in order, one after another.
    signal->AddListener(
        [&](FakeUnit* u, int) { calls.push_back("last sees " + std::to_string(u->TeamID)); });

    // Fetches the signal again instead of using `signal`, so the listeners are found only if the
    // hub returns the same instance.
    SignalHub::Get<SwapTeamSignal>()->Dispatch(&unit, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:3", "system:3", "last sees 3"}));
    EXPECT_EQ(unit.TeamID, 3);
}

TEST_F(SignalHubTest, DispatchWithoutListenersDoesNothing) {
    SignalHub::Get<MoneyChangeSignal>()->Dispatch(12.5f);
    EXPECT_EQ(SignalHub::Get<MoneyChangeSignal>()->ListenerCount(), 0u);
}

TEST_F(SignalHubTest, RemoveListenerByIdentity) {
    std::vector<std::string> calls;
    SwapTeamSystem a{&calls, "a"};
    SwapTeamSystem b{&calls, "b"};
    FakeUnit unit;
    auto signal = SignalHub::Get<SwapTeamSignal>();
    signal->AddListener(&a, &SwapTeamSystem::SpawnTeam);
    // Same method, different object: removing the listener of `a` must match on the object as well
    // as the method, or this one could go instead.
    signal->AddListener(&b, &SwapTeamSystem::SpawnTeam);
    const SubscriptionId id =
        signal->AddListener([&](FakeUnit*, int) { calls.push_back("lambda"); });

    EXPECT_TRUE(signal->RemoveListener(&a, &SwapTeamSystem::SpawnTeam));
    EXPECT_TRUE(signal->RemoveListener(id));
    // An id is good for one removal; using it again reports false and changes nothing.
    EXPECT_FALSE(signal->RemoveListener(id));
    signal->Dispatch(&unit, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1"}));
}

TEST_F(SignalHubTest, RemoveAllListenersEmptiesOneSignalOnly) {
    int swaps = 0;
    int money = 0;
    FakeUnit unit;
    SignalHub::Get<SwapTeamSignal>()->AddListener([&](FakeUnit*, int) { ++swaps; });
    SignalHub::Get<MoneyChangeSignal>()->AddListener([&](float) { ++money; });
    SignalHub::Get<SwapTeamSignal>()->RemoveAllListeners();
    SignalHub::Get<SwapTeamSignal>()->Dispatch(&unit, 1);
    SignalHub::Get<MoneyChangeSignal>()->Dispatch(1.0f);
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(money, 1);
}

TEST_F(SignalHubTest, ListenersChangingTheListDuringDispatch) {
    std::vector<std::string> calls;
    auto signal = SignalHub::Get<EnableAllStateMachinesSignal>();
    SubscriptionId third = 0;
    // Captures `third` by reference because its id is assigned only after this listener is added.
    // A copy would hold 0.
    signal->AddListener([&](bool) {
        calls.push_back("first");
        signal->RemoveListener(third);
        signal->AddListener([&](bool) { calls.push_back("added"); });
    });
    signal->AddListener([&](bool) { calls.push_back("second"); });
    third = signal->AddListener([&](bool) { calls.push_back("third"); });

    signal->Dispatch(false);
    // The removed listener had not had its turn yet and is skipped, while the one added during the
    // dispatch has to wait for the next dispatch.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    signal->Dispatch(true);
    // The second dispatch adds another "added" listener, but again too late for the current round,
    // so the word appears once and not twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

TEST_F(SignalHubTest, LostMatchRemovesAllListenersDuringDispatch) {
    // The first listener ends the match and removes every listener at once.
    std::vector<std::string> calls;
    FakeUnit unit;
    auto signal = SignalHub::Get<SwapTeamSignal>();
    signal->AddListener([&](FakeUnit*, int) {
        calls.push_back("loss");
        signal->RemoveAllListeners();
    });
    signal->AddListener([&](FakeUnit*, int) { calls.push_back("another conversion"); });
    signal->Dispatch(&unit, 2);
    // Reaches an empty list: the listener that cleared the signal removed itself too, so "loss" is
    // not logged a second time.
    signal->Dispatch(&unit, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"loss"}));
}

TEST_F(SignalHubTest, ForgetAllGivesAFreshInstanceWithoutListeners) {
    int oldCalls = 0;
    int newCalls = 0;
    FakeUnit unit;
    auto old = SignalHub::Get<SwapTeamSignal>();
    old->AddListener([&](FakeUnit*, int) { ++oldCalls; });

    SignalHub::ForgetAll();
    EXPECT_EQ(SignalHub::InstanceCount(), 0u);
    auto fresh = SignalHub::Get<SwapTeamSignal>();
    // `old` still holds its instance, so the new one cannot reuse the same address and the
    // comparison is meaningful.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->ListenerCount(), 0u);
    fresh->AddListener([&](FakeUnit*, int) { ++newCalls; });

    // A holder of the forgotten instance (a ball of the ending scene) can
    // still dispatch, safely, to nobody.
    old->Dispatch(&unit, 1);
    fresh->Dispatch(&unit, 1);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
}

TEST_F(SignalHubTest, ForgetAllInsideADispatchKeepsTheInstanceAlive) {
    std::vector<std::string> calls;
    FakeUnit unit;
    // Only the hub owns the instance; the dispatch goes through a plain
    // reference. AddressSanitizer catches the instance dying mid-dispatch.
    SwapTeamSignal& signal = *SignalHub::Get<SwapTeamSignal>();
    std::string payload = "a capture long enough to live on the heap";
    // `payload` is captured by value and so lives inside the listener itself. Reading it after
    // ForgetAll works only if the running listener, not just the signal, is kept until it returns.
    signal.AddListener([&, payload](FakeUnit*, int) {
        SignalHub::ForgetAll();
        calls.push_back(payload);
    });
    signal.AddListener([&](FakeUnit*, int) { calls.push_back("after forget"); });
    signal.Dispatch(&unit, 1);
    // "after forget" is missing because forgetting the signal also drops the listeners that were
    // still to be called in this dispatch.
    EXPECT_EQ(calls, (std::vector<std::string>{payload}));
    // The hub has no entry left at this point, so Get builds a new instance with an empty list.
    EXPECT_EQ(SignalHub::Get<SwapTeamSignal>()->ListenerCount(), 0u);
}

TEST(SignalTest, StandaloneSignalWorksWithoutTheHub) {
    Signal<int> signal;
    int sum = 0;
    signal.AddListener([&](int v) { sum += v; });
    signal.Dispatch(4);
    signal.Dispatch(5);
    EXPECT_EQ(sum, 9);
}

}  // namespace
}  // namespace Platform
