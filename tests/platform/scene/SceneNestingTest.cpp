// Hooks that change the scene while the scene is changing them: reactivation
// from OnDisable, objects added or moved out while their parent is being
// destroyed, and scene teardown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace {

using namespace Platform;
constexpr float Frame60 = 1.0f / 60.0f;

// Runs the given functions from its hooks and counts what it received.
class Hooked : public Component {
public:
    std::function<void(Hooked&)> onEnable, onDisable, onDestroy;
    int enables = 0, disables = 0, destroys = 0, updates = 0;
    void OnEnable() override {
        ++enables;
        if (onEnable) onEnable(*this);
    }
    void OnDisable() override {
        ++disables;
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        ++destroys;
        if (onDestroy) onDestroy(*this);
    }
    void Update() override { ++updates; }
};

Routine TickForever(int* ticks) {
    for (;;) {
        co_await WaitForNextFrame();
        ++*ticks;
    }
}

// A component that starts a routine as soon as it is enabled.
class Ticker : public Component {
public:
    int* ticks = nullptr;
    void OnEnable() override {
        if (ticks) StartRoutine(TickForever(ticks));
    }
};

TEST(SceneNestingTest, AnObjectReactivatedFromOnDisableEndsUpFullyEnabled) {
    Scene scene;
    SceneObject& o = scene.CreateObject("O");
    auto& first = o.AddComponent<Hooked>();
    auto& second = o.AddComponent<Hooked>();
    bool once = true;
    first.onDisable = [&](Hooked& self) {
        if (std::exchange(once, false)) self.GetSceneObject().SetActive(true);
    };
    o.SetActive(false);
    EXPECT_TRUE(o.ActiveInHierarchy());
    EXPECT_TRUE(first.IsActiveAndEnabled());
    EXPECT_TRUE(second.IsActiveAndEnabled())
        << "the outer pass must not disable what the inner one re-enabled";
    scene.Frame(Frame60);
    EXPECT_EQ(second.updates, 1);
}

// Objects added under, or moved out from, an object while it is destroyed.
TEST(SceneNestingTest, ChildrenAddedOrMovedWhileTheParentIsDestroyedLeaveNothingBehind) {
    struct Case {
        const char* name;
        bool fromDisable;  // else from OnDestroy
        bool addChild;     // else move an existing child out to the roots
    };
    const Case cases[] = {
        {"add a child from OnDisable", true, true},
        {"add a child from OnDestroy", false, true},
        {"move a child out from OnDisable", true, false},
        {"move a child out from OnDestroy", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ticks = 0;
        Ref<SceneObject> added;
        Ref<SceneObject> moved;
        {
            Scene scene;
            SceneObject& parent = scene.CreateObject("Parent");
            SceneObject& child = scene.CreateObject("Child", &parent.GetTransform());
            child.AddComponent<Ticker>().ticks = &ticks;
            moved = Ref<SceneObject>(&child);
            auto& hooked = parent.AddComponent<Hooked>();
            auto act = [&, c](Hooked& self) {
                if (c.addChild) {
                    SceneObject& extra = scene.CreateObject("Extra", &self.GetTransform());
                    extra.AddComponent<Ticker>().ticks = &ticks;
                    added = Ref<SceneObject>(&extra);
                } else {
                    self.GetTransform().GetChild(0).SetParent(nullptr);
                }
            };
            (c.fromDisable ? hooked.onDisable : hooked.onDestroy) = act;
            scene.Frame(Frame60);
            ticks = 0;
            scene.DestroyNow(parent);
            EXPECT_FALSE(added) << "an object added under a destroyed parent goes with it";
            EXPECT_FALSE(moved) << "a destroyed child cannot be moved out of its destroyed parent";
            EXPECT_TRUE(scene.Roots().empty());
            scene.Frame(Frame60);  // frees the parent; no routine of what it held may run
            scene.Frame(Frame60);
            EXPECT_EQ(ticks, 0);
            EXPECT_EQ(scene.Routines().Count(), 0u);
        }  // the scene's teardown must end
    }
}

TEST(SceneNestingTest, AComponentAddedToAnObjectBeingDestroyedIsDestroyedWithIt) {
    Scene scene;
    int ticks = 0;
    SceneObject& o = scene.CreateObject("O");
    Ref<Ticker> late;
    o.AddComponent<Hooked>().onDisable = [&](Hooked& self) {
        auto& t = self.GetSceneObject().AddComponent<Ticker>();
        late = Ref<Ticker>(&t);
        t.ticks = &ticks;
    };
    scene.DestroyNow(o);
    EXPECT_FALSE(late);
    scene.Frame(Frame60);
    scene.Frame(Frame60);
    EXPECT_EQ(ticks, 0);
}

TEST(SceneNestingTest, TeardownRunsEveryDestroyOnceEvenWhenHooksSpawnObjects) {
    int destroys = 0, spawnedDestroys = 0;
    {
        Scene scene;
        for (int i = 0; i < 3; ++i) {
            auto& h = scene.CreateObject("Spawner" + std::to_string(i)).AddComponent<Hooked>();
            h.onDestroy = [&](Hooked& self) {
                ++destroys;
                // A hit effect left behind by a dying object.
                self.GetScene().CreateObject("Effect").AddComponent<Hooked>().onDestroy =
                    [&](Hooked&) { ++spawnedDestroys; };
            };
        }
        scene.Frame(Frame60);
    }
    EXPECT_EQ(destroys, 3);
    EXPECT_EQ(spawnedDestroys, 3);
}

}  // namespace

namespace {

// A hook that activates or destroys other objects runs a walk of the same
// kind inside the outer one: the outer walk still reaches everything it had
// gathered, and the inner one everything of its own.
TEST(SceneNestingTest, WalksStartedFromHooksLeaveTheOuterWalkWhole) {
    Scene scene;
    SceneObject& parent = scene.CreateObject("Parent");
    parent.SetActive(false);
    std::vector<Hooked*> outer;
    for (const char* name : {"A", "B", "C"})
        outer.push_back(&scene.CreateObject(name, &parent.GetTransform()).AddComponent<Hooked>());
    SceneObject& woken = scene.CreateObject("Woken");
    woken.SetActive(false);
    std::vector<Hooked*> inner;
    for (const char* name : {"W1", "W2"})
        inner.push_back(&scene.CreateObject(name, &woken.GetTransform()).AddComponent<Hooked>());
    SceneObject& doomed = scene.CreateObject("Doomed");
    Hooked& doomedHook = scene.CreateObject("D1", &doomed.GetTransform()).AddComponent<Hooked>();
    outer[0]->onEnable = [&](Hooked&) {
        woken.SetActive(true);
        scene.DestroyNow(doomed);
    };

    parent.SetActive(true);
    for (Hooked* h : outer) EXPECT_EQ(h->enables, 1) << "every component the outer pass gathered";
    for (Hooked* h : inner) EXPECT_EQ(h->enables, 1) << "every component of the inner pass";
    EXPECT_EQ(doomedHook.destroys, 1);

    // The same for destroys: one OnDestroy destroys another tree now.
    SceneObject& second = scene.CreateObject("Second");
    for (const char* name : {"S1", "S2"})
        scene.CreateObject(name, &second.GetTransform()).AddComponent<Hooked>();
    outer[1]->onDestroy = [&](Hooked&) { scene.DestroyNow(second); };
    std::vector<Hooked*> seconds = second.GetComponentsInChildren<Hooked>();
    scene.DestroyNow(parent);
    for (Hooked* h : outer) EXPECT_EQ(h->destroys, 1);
    for (Hooked* h : seconds) EXPECT_EQ(h->destroys, 1);
    scene.Frame(Frame60);
}

}  // namespace
