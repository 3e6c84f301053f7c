/*
 * Checks the order, identity and removal rules of Event by subscribing handlers, raising the event
 * and comparing what ran. Many handlers append strings to a log owned by the test body, so one
 * comparison covers which of them ran, in what order and with which argument. The first tests
 * raise on a list that stands still; from HandlerRemovedByAnEarlierHandlerIsSkipped on, handlers
 * change the list, raise again or throw while Raise is going through it. Handlers capture locals
 * by reference, so an event must not be raised after those locals are gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/Event.h"

namespace Platform {
namespace {

// Records every call as "<name>:<value>".
struct Recorder {
    std::vector<std::string> calls;
};

// The recorder is not owned and must outlive the listener's last call. The suffixes tell the three
// methods apart in the log: with the name "a" and the value 4 they record "a:4", "a-other:4" and
// "a-const:4".
struct Listener {
    Recorder* recorder;
    std::string name;
    void OnValue(int value) { recorder->calls.push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { recorder->calls.push_back(name + "-other:" + std::to_string(value)); }
    // A const method has a different pointer type, so using it checks that Subscribe and
    // Unsubscribe take that form too.
    void OnConst(int value) const {
        recorder->calls.push_back(name + "-const:" + std::to_string(value));
    }
};

TEST(EventTest, RaiseWithoutSubscribersDoesNothing) {
    Event<int> event;
    event.Raise(1);
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    Recorder rec;
    Listener a{&rec, "a"};
    Event<int> event;
    event.Subscribe([&](int v) { rec.calls.push_back("first:" + std::to_string(v)); });
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe([&](int v) { rec.calls.push_back("last:" + std::to_string(v)); });
    event.Raise(7);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first:7", "a:7", "last:7"}));
    EXPECT_EQ(event.Count(), 3u);
}

TEST(EventTest, ReferenceArgumentsReachTheCaller) {
    Event<int&> event;
    // Both handlers must work on the caller's int: (1 + 1) * 10 = 20. The reverse order would give
    // 11, and copies would leave value at 1.
    event.Subscribe([](int& v) { v += 1; });
    event.Subscribe([](int& v) { v *= 10; });
    int value = 1;
    event.Raise(value);
    EXPECT_EQ(value, 20);
}

TEST(EventTest, SameObjectAndMethodTwiceRunsTwiceAndUnsubscribeRemovesOne) {
    Recorder rec;
    Listener a{&rec, "a"};
    Event<int> event;
    // Equal pairs are not merged: two entries give two calls, and each successful Unsubscribe
    // takes away one, so the count goes 2, 1, 0 and a third attempt returns false.
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnValue);
    event.Raise(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a:1", "a:1"}));

    EXPECT_TRUE(event.Unsubscribe(&a, &Listener::OnValue));
    rec.calls.clear();
    event.Raise(2);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a:2"}));

    EXPECT_TRUE(event.Unsubscribe(&a, &Listener::OnValue));
    EXPECT_FALSE(event.Unsubscribe(&a, &Listener::OnValue));
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, UnsubscribeRemovesTheMostRecentlyAddedMatch) {
    Recorder rec;
    Listener a{&rec, "a"};
    Event<int> event;
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe([&](int) { rec.calls.push_back("lambda"); });
    event.Subscribe(&a, &Listener::OnValue);
    event.Unsubscribe(&a, &Listener::OnValue);
    event.Raise(3);
    // Removing the first match would have left "lambda" before "a:3".
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a:3", "lambda"}));
}

TEST(EventTest, IdentityIsTheObjectAndMethodPair) {
    Recorder rec;
    Listener a{&rec, "a"};
    Listener b{&rec, "b"};
    Event<int> event;
    // Both b and OnOther are in the list, but not together, so removing that pair must fail.
    // Taking out a with OnValue and a with OnConst leaves a with OnOther and b with OnValue, in
    // their original order.
    event.Subscribe(&a, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnOther);
    event.Subscribe(&b, &Listener::OnValue);
    event.Subscribe(&a, &Listener::OnConst);

    EXPECT_FALSE(event.Unsubscribe(&b, &Listener::OnOther));  // no such pair
    EXPECT_TRUE(event.Unsubscribe(&a, &Listener::OnValue));
    EXPECT_TRUE(event.Unsubscribe(&a, &Listener::OnConst));
    event.Raise(4);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"a-other:4", "b:4"}));
}

TEST(EventTest, UnsubscribeByIdRemovesExactlyThatSubscription) {
    Recorder rec;
    Event<int> event;
    Event<int> otherEvent;
    const SubscriptionId first = event.Subscribe([&](int) { rec.calls.push_back("first"); });
    const SubscriptionId second = event.Subscribe([&](int) { rec.calls.push_back("second"); });
    // This id comes from another event, where it is also the first one handed out. If each event
    // counted for itself it could equal first, and the Unsubscribe below would remove the wrong
    // handler.
    const SubscriptionId foreign = otherEvent.Subscribe([](int) {});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    EXPECT_FALSE(event.Unsubscribe(foreign));
    // Zero is what Subscribe returns for an ignored handler, so it must never match an entry.
    EXPECT_FALSE(event.Unsubscribe(SubscriptionId{0}));
    EXPECT_TRUE(event.Unsubscribe(first));
    EXPECT_FALSE(event.Unsubscribe(first));
    event.Raise(0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"second"}));
    EXPECT_EQ(otherEvent.Count(), 1u);
}

TEST(EventTest, EmptyHandlerIsIgnored) {
    Event<int> event;
    EXPECT_EQ(event.Subscribe(Event<int>::Handler{}), 0u);
    EXPECT_EQ(event.Count(), 0u);
    event.Raise(1);
}

TEST(EventTest, NullObjectIsRejected) {
    Event<int> event;
    Listener* none = nullptr;
    EXPECT_THROW(event.Subscribe(none, &Listener::OnValue), std::invalid_argument);
}

TEST(EventTest, HandlerRemovedByAnEarlierHandlerIsSkipped) {
    Recorder rec;
    Event<int> event;
    // The first lambda reads this variable when it runs, by which time the real id has been
    // stored; a capture by value would keep the 0.
    SubscriptionId second = 0;
    event.Subscribe([&](int) {
        rec.calls.push_back("first");
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&](int) { rec.calls.push_back("second"); });
    event.Subscribe([&](int) { rec.calls.push_back("third"); });
    event.Raise(0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(EventTest, HandlerThatUnsubscribesItselfFinishesAndIsGone) {
    Event<int> event;
    std::vector<std::string> calls;
    SubscriptionId self = 0;
    // The captured string lives in the closure: under AddressSanitizer this
    // fails if removing the handler destroyed the closure while it ran.
    std::string name = "a name long enough to live on the heap, not inline";
    self = event.Subscribe([&, name](int) {
        event.Unsubscribe(self);
        calls.push_back(name);
    });
    event.Raise(0);
    event.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{name}));
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, ObjectUnsubscribingItsOwnMethodDuringRaise) {
    struct SelfRemover {
        Event<int>* event;
        int calls = 0;
        void OnValue(int) {
            ++calls;
            event->Unsubscribe(this, &SelfRemover::OnValue);
        }
    };
    Event<int> event;
    SelfRemover remover{&event};
    event.Subscribe(&remover, &SelfRemover::OnValue);
    event.Raise(0);
    event.Raise(0);
    EXPECT_EQ(remover.calls, 1);
}

TEST(EventTest, ClearDuringRaiseSkipsTheRest) {
    Recorder rec;
    Event<int> event;
    event.Subscribe([&](int) {
        rec.calls.push_back("first");
        event.Clear();
    });
    event.Subscribe([&](int) { rec.calls.push_back("second"); });
    event.Raise(0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, HandlersAddedDuringRaiseRunFromTheNextRaise) {
    Recorder rec;
    Event<int> event;
    bool added = false;
    event.Subscribe([&](int v) {
        rec.calls.push_back("outer:" + std::to_string(v));
        if (!added) {
            added = true;
            // Enough additions to make the list reallocate under the running handler.
            for (int i = 0; i < 64; ++i) {
                // i is copied because the loop variable is gone when the handler runs. Only i == 0
                // records, so 64 added handlers leave one entry in the log.
                event.Subscribe([&, i](int v) {
                    if (i == 0) rec.calls.push_back("added:" + std::to_string(v));
                });
            }
        }
    });
    event.Raise(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"outer:1"}));
    event.Raise(2);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"outer:1", "outer:2", "added:2"}));
}

TEST(EventTest, NestedRaiseSeesTheListAsItIsThen) {
    Recorder rec;
    Event<int> event;
    SubscriptionId second = 0;
    event.Subscribe([&](int depth) {
        rec.calls.push_back("first:" + std::to_string(depth));
        // The depth test stops the recursion. Raise(0) logs first:0, removes second and raises 1,
        // which logs first:1; back in the outer raise, second is still skipped.
        if (depth == 0) {
            event.Unsubscribe(second);
            event.Raise(1);
        }
    });
    second =
        event.Subscribe([&](int depth) { rec.calls.push_back("second:" + std::to_string(depth)); });
    event.Raise(0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first:0", "first:1"}));
}

TEST(EventTest, ThrowingHandlerLeavesTheEventUsable) {
    Recorder rec;
    Event<int> event;
    SubscriptionId removed = 0;
    event.Subscribe([&](int v) {
        if (v == 0) {
            // The removal comes before the throw, so it must hold although Raise is left by an
            // exception: the count is 1, and the next raise runs normally and logs only "ok".
            event.Unsubscribe(removed);
            throw std::runtime_error("handler failed");
        }
        rec.calls.push_back("ok");
    });
    removed = event.Subscribe([&](int) { rec.calls.push_back("removed"); });
    EXPECT_THROW(event.Raise(0), std::runtime_error);
    EXPECT_EQ(event.Count(), 1u);
    event.Raise(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"ok"}));
}

}  // namespace
}  // namespace Platform
