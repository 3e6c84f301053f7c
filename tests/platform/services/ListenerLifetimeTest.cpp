// Listeners of signals and events cannot outlive what they call into: the
// owner of a listener is watched, a plain callable belongs to the scene that
// added it, and a scoped subscription removes itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Event.h"
#include "platform/services/ListenerScope.h"
#include "platform/services/SignalHub.h"
#include "support/TestSupport.h"

namespace Platform {

class ProbeSignal : public Signal<int> {};

// What a match's component does: it starts listening in OnStart and never
// stops. Counts land outside the component, which may be freed.
int probeCalls = 0;

class ForgetfulListener : public Component {
public:
    void OnStart() override {
        SignalHub::Get<ProbeSignal>()->AddListener(this, &ForgetfulListener::OnProbe);
        SignalHub::Get<ProbeSignal>()->AddListener([this](int v) { OnProbe(v); });
        SignalHub::Get<ProbeSignal>()->AddListener(this, [this](int v) { OnProbe(v); });
    }
    void OnProbe(int value) {
        payload.push_back(value);  // touches the component's own memory
        ++probeCalls;
    }

private:
    std::vector<int> payload;
};
PLATFORM_REGISTER_COMPONENT(ForgetfulListener)

namespace {

constexpr float Frame60 = 1.0f / 60.0f;

class ListenerLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        SignalHub::ForgetAll();
        probeCalls = 0;
    }
    void TearDown() override { SignalHub::ForgetAll(); }
};

TEST_F(ListenerLifetime, ListenersOfADestroyedSceneAreNeverCalled) {
    auto scene = std::make_unique<Scene>("Probe");
    scene->CreateObject("Listener").AddComponent<ForgetfulListener>();
    scene->Frame(Frame60);
    auto signal = SignalHub::Get<ProbeSignal>();
    signal->Dispatch(1);
    EXPECT_EQ(probeCalls, 3) << "all three forms listen while the scene lives";

    scene.reset();
    EXPECT_EQ(signal->ListenerCount(), 0u);
    signal->Dispatch(2);  // a use after free under the sanitizer if any were called
    EXPECT_EQ(probeCalls, 3);
}

TEST_F(ListenerLifetime, ADestroyedComponentStopsListeningWhileItsSceneGoesOn) {
    Scene scene("Probe");
    SceneObject& object = scene.CreateObject("Listener");
    object.AddComponent<ForgetfulListener>();
    scene.Frame(Frame60);
    auto signal = SignalHub::Get<ProbeSignal>();
    scene.Destroy(object);
    scene.Frame(Frame60);
    // The two bound to the component are gone. The lambda without an owner
    // belongs to the scene, which still runs: it stays until the scene goes
    // (so it is not dispatched here; bind such a lambda to its owner).
    EXPECT_EQ(signal->ListenerCount(), 1u);
}

TEST_F(ListenerLifetime, ListenersAcrossASceneReload) {
    TestSupport::TempDir dir;
    dir.Write(
        "Scenes/Probe.json",
        R"({"objects": [{"name": "Listener", "components": [{"type": "ForgetfulListener"}]}]})");
    TestSupport::ScopedAssetsRoot root(dir.Path());
    SceneList scenes({"Scenes/Probe"});
    scenes.Load(0);
    scenes.Frame(Frame60);
    auto signal = SignalHub::Get<ProbeSignal>();
    EXPECT_EQ(signal->ListenerCount(), 3u);

    scenes.Current()->LoadScene(0);
    scenes.Frame(Frame60);  // the old scene goes, the new one is built
    EXPECT_EQ(signal->ListenerCount(), 0u) << "the replaced scene's listeners are dropped";
    scenes.Frame(Frame60);  // the new scene's OnStart
    EXPECT_EQ(signal->ListenerCount(), 3u);
    signal->Dispatch(5);
    EXPECT_EQ(probeCalls, 3) << "only the new scene's listeners run";
}

TEST_F(ListenerLifetime, AListenerAddedOutsideAnySceneOrForTheProcessSurvives) {
    auto signal = SignalHub::Get<ProbeSignal>();
    int calls = 0;
    signal->AddListener([&](int) { ++calls; });  // no scene alive: the process
    auto scene = std::make_unique<Scene>("Probe");
    {
        ListenerScope::Use process(nullptr);
        signal->AddListener([&](int) { ++calls; });
    }
    signal->AddListener([&](int) { ++calls; });  // the newest scene's
    scene.reset();
    signal->Dispatch(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ListenerLifetime, EventHandlersBoundToAnOwnerEndWithIt) {
    Scene scene("Probe");
    SceneObject& owner = scene.CreateObject("Owner");
    auto& component = owner.AddComponent<ForgetfulListener>();
    Event<int> event;  // lives longer than the owner, like a kept object's event
    event.Subscribe(&component, &ForgetfulListener::OnProbe);
    event.Subscribe(&owner, [](int) { ++probeCalls; });
    {
        ListenerScope::Use process(nullptr);
        event.Subscribe([](int) { probeCalls += 100; });
    }
    event.Raise(1);
    EXPECT_EQ(probeCalls, 102);
    scene.DestroyNow(owner);
    event.Raise(2);
    EXPECT_EQ(probeCalls, 202);
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(ListenerLifetime, EachSceneListensAfreshWithoutTheEarlierScenesListeners) {
    auto signal = SignalHub::Get<ProbeSignal>();
    for (int round = 0; round < 3; ++round) {
        Scene scene("Probe");
        scene.CreateObject("Listener").AddComponent<ForgetfulListener>();
        scene.Frame(Frame60);
    }
    Scene last("Probe");
    last.CreateObject("Listener").AddComponent<ForgetfulListener>();
    last.Frame(Frame60);
    EXPECT_EQ(signal->ListenerCount(), 3u);
}

// --- Scoped subscriptions --------------------------------------------------

TEST(SubscriptionTest, RemovesItsListenerWhenItGoes) {
    Event<int> event;
    Signal<int> signal;
    int calls = 0;
    {
        Subscription a = event.Connect([&](int) { ++calls; });
        Subscription b = signal.Connect([&](int) { ++calls; });
        EXPECT_TRUE(a.Active());
        event.Raise(1);
        signal.Dispatch(1);
        EXPECT_EQ(calls, 2);
    }
    event.Raise(2);
    signal.Dispatch(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(event.Count(), 0u);
    EXPECT_EQ(signal.ListenerCount(), 0u);
}

TEST(SubscriptionTest, MovesAndOutlivesItsEvent) {
    int calls = 0;
    Subscription kept;
    {
        Event<int> event;
        Subscription first = event.Connect([&](int) { ++calls; });
        kept = std::move(first);
        EXPECT_FALSE(first.Active());
        event.Raise(1);
        EXPECT_TRUE(kept.Active());
    }
    EXPECT_FALSE(kept.Active()) << "the event is gone";
    kept.Reset();  // removing from a destroyed event is harmless
    EXPECT_EQ(calls, 1);
}

TEST(SubscriptionTest, ResetDuringADispatchSkipsTheListenerFromThenOn) {
    Event<int> event;
    std::vector<std::string> calls;
    Subscription second;
    Subscription first = event.Connect([&](int) {
        calls.push_back("first");
        second.Reset();
    });
    second = event.Connect([&](int) { calls.push_back("second"); });
    Subscription third = event.Connect([&](int) { calls.push_back("third"); });
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
}

TEST(SubscriptionTest, AMemberOfTheListenerEndsTheListenerWithIt) {
    struct Counter {
        Subscription onValue;
        int seen = 0;
        void OnValue(int v) { seen += v; }
    };
    auto signal = std::make_shared<Signal<int>>();
    auto counter = std::make_unique<Counter>();
    counter->onValue = signal->Connect(counter.get(), &Counter::OnValue);
    signal->Dispatch(3);
    EXPECT_EQ(counter->seen, 3);
    counter.reset();
    signal->Dispatch(4);
    EXPECT_EQ(signal->ListenerCount(), 0u);
}

}  // namespace
}  // namespace Platform
