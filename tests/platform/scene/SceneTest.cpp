// Lifecycle order, activation, execution order and destruction of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "support/TestSupport.h"

namespace {

using namespace Platform;
// Drives small scenes frame by frame and compares the exact sequence of hook calls with an
// expected list. Recording components append "label.Hook" to one file-wide journal, and a test
// clears it just before the step it wants to observe, so a comparison covers that step alone.
// Creation, activation and DestroyNow record at once, while starts and per-frame hooks need a call
// to Frame. The frame count before a comparison matters too, because fixed steps depend on the
// time accumulated since the scene began. The last tests go through SceneList, which swaps the
// scene itself at the end of a frame.
constexpr float Frame60 = 1.0f / 60.0f;

// Tests without the SceneTest fixture must clear this themselves, since entries outlive the scene
// and the test that wrote them.
std::vector<std::string> journal;

class Recorder : public Component {
public:
    // The label has to arrive through the constructor: OnCreate and OnEnable can run inside
    // AddComponent, so a label assigned afterwards would miss the first two entries.
    explicit Recorder(std::string name = "R") : label(std::move(name)) {}
    std::string label;
    void OnCreate() override { journal.push_back(label + ".Create"); }
    void OnEnable() override { journal.push_back(label + ".Enable"); }
    void OnStart() override { journal.push_back(label + ".Start"); }
    void FixedUpdate() override { journal.push_back(label + ".Fixed"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void LateUpdate() override { journal.push_back(label + ".Late"); }
    void OnDisable() override { journal.push_back(label + ".Disable"); }
    void OnDestroy() override { journal.push_back(label + ".Destroy"); }
};

class UpdateOnly : public Component {
public:
    void Update() override {}
};
// Declares no hook of its own, so its mask can come only from what it inherits.
class DerivedFromUpdateOnly : public UpdateOnly {};
class Idle : public Component {};
class LateAndPause : public Component {
public:
    void LateUpdate() override {}
    void OnApplicationPause(bool) override {}
};

// Inherits the constructors so that AddComponent can still pass a label. The lower ExecutionOrder
// puts it ahead of plain recorders wherever its object stands in the tree.
class Early : public Recorder {
public:
    using Recorder::Recorder;
    static constexpr int ExecutionOrder = -100;
};

Recorder& AddRecorder(SceneObject& o, std::string label) {
    return o.AddComponent<Recorder>(std::move(label));
}

class SceneTest : public ::testing::Test {
protected:
    // The scene member is built before SetUp and destroyed after the test body, so hooks run by
    // its teardown can still record. Clearing here keeps such entries out of the next test.
    void SetUp() override { journal.clear(); }
    Scene scene;
};

TEST_F(SceneTest, HookListsHoldOnlyTheHooksAClassOverrides) {
    EXPECT_EQ(HookMaskOf<UpdateOnly>(), HookUpdate);
    EXPECT_EQ(HookMaskOf<DerivedFromUpdateOnly>(), HookUpdate) << "an inherited override counts";
    EXPECT_EQ(HookMaskOf<Idle>(), 0u);
    // Hooks are single bits joined by OR, so an exact comparison also fails if a hook the class
    // does not override slips in.
    EXPECT_EQ(HookMaskOf<LateAndPause>(), HookLateUpdate | HookApplicationPause);
}

TEST_F(SceneTest, LifecycleRunsCreateEnableStartThenPerFrameHooks) {
    SceneObject& o = scene.CreateObject("A");
    AddRecorder(o, "A");
    // No frame has run yet: adding to an active object creates and enables within the call, and
    // only OnStart is held back.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Create", "A.Enable"}));

    journal.clear();
    scene.Frame(Frame60);  // 16.7 ms: no fixed step yet
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "A.Update", "A.Late"}));

    journal.clear();
    scene.Frame(Frame60);  // 33.3 ms accumulated: one 20 ms step
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Fixed", "A.Update", "A.Late"}));

    journal.clear();
    o.SetActive(false);
    // An inactive object adds nothing here, although the accumulated time (13.3 + 16.7 = 30 ms) is
    // enough for another fixed step.
    scene.Frame(Frame60);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Disable"}));

    journal.clear();
    scene.DestroyNow(o);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Destroy"}))
        << "no second OnDisable for an inactive object";
}

TEST_F(SceneTest, InactiveSubtreeReceivesNothingUntilActivated) {
    SceneObject& parent = scene.CreateObject("Parent");
    parent.SetActive(false);
    SceneObject& child = scene.CreateObject("Child", &parent.GetTransform());
    AddRecorder(child, "C");
    // Five frames make 83.3 ms, enough for four fixed steps, so the empty journal rules out
    // FixedUpdate as well as the hooks that run once a frame.
    for (int i = 0; i < 5; ++i) scene.Frame(Frame60);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(scene.FindFirst<Recorder>(), nullptr) << "finding searches active objects only";
    EXPECT_NE(scene.FindFirst<Recorder>(true), nullptr);

    // OnCreate was held back along with OnEnable when the component was added under an inactive
    // parent. The first activation runs both within this call.
    parent.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"C.Create", "C.Enable"}));
    journal.clear();
    scene.Frame(Frame60);
    // Only the first entry is compared. This is the sixth frame, 100 ms in total and right on the
    // edge of a fifth 20 ms step, so whether a Fixed entry follows would hang on float rounding.
    EXPECT_EQ(journal.front(), "C.Start");
}

TEST_F(SceneTest, ReEnablingDoesNotStartOrCreateAgain) {
    SceneObject& o = scene.CreateObject("A");
    Recorder& r = AddRecorder(o, "A");
    scene.Frame(Frame60);
    journal.clear();
    r.SetEnabled(false);
    scene.Frame(Frame60);
    r.SetEnabled(true);
    scene.Frame(Frame60);
    // The disabled frame used up the first fixed step (33.3 ms, leaving 13.3) unheard. The third
    // frame reaches 30 ms, which gives the single A.Fixed here.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A.Disable", "A.Enable", "A.Fixed", "A.Update", "A.Late"}));
}

TEST_F(SceneTest, ExecutionOrderThenDepthFirstEnumerationOrder) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B");
    // Created after B but placed under A, so depth-first order must visit it before B. Creation
    // order would give A, B, A1.
    SceneObject& a1 = scene.CreateObject("A1", &a.GetTransform());
    // Components are added in the order B, A1, A, which differs from the expected update order, so
    // a list kept in order of addition would fail.
    AddRecorder(b, "B");
    AddRecorder(a1, "A1");
    AddRecorder(a, "A");
    b.AddComponent<Early>("E");  // on the last root, but ordered first
    scene.Frame(Frame60);
    std::vector<std::string> updates;
    for (auto& line : journal)
        if (line.ends_with(".Update")) updates.push_back(line);
    EXPECT_EQ(updates, (std::vector<std::string>{"E.Update", "A.Update", "A1.Update", "B.Update"}));
}

TEST_F(SceneTest, DeferredDestroyKeepsRefsUntilTheEndOfTheFrame) {
    SceneObject& o = scene.CreateObject("Doomed");
    Recorder& r = AddRecorder(o, "D");
    Ref<Recorder> ref(&r);
    Ref<SceneObject> objectRef(&o);
    // The object's Transform is tracked as well, because it must become none together with the
    // object and its components.
    Ref<Transform> transformRef(&o.GetTransform());

    scene.Destroy(o);
    EXPECT_TRUE(ref) << "Destroy waits for the end of the frame";
    journal.clear();
    scene.Frame(Frame60);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(transformRef);
    // The doomed object still lives through a whole frame, OnStart included, before it is disabled
    // and destroyed. There is no Fixed entry because one frame is shorter than a fixed step.
    EXPECT_EQ(journal, (std::vector<std::string>{"D.Start", "D.Update", "D.Late", "D.Disable",
                                                 "D.Destroy"}));
    EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(SceneTest, DestroyNowDuringUpdateSkipsTheVictimSafely) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        void Update() override {
            // The check matters in the second frame: the reference is none by then, and
            // dereferencing it would be invalid.
            if (victim) GetScene().DestroyNow(*victim.Get());
        }
    };
    SceneObject& first = scene.CreateObject("First");
    SceneObject& second = scene.CreateObject("Second");
    AddRecorder(second, "V");
    Ref<Recorder> victimComponent(second.GetComponent<Recorder>());
    // Killer is added after the recorder but sits on the earlier root, so its Update comes first
    // and the victim is still waiting in the same pass when it is destroyed.
    first.AddComponent<Killer>().victim = Ref<SceneObject>(&second);
    journal.clear();
    scene.Frame(Frame60);  // V starts, then Killer destroys it before its Update
    EXPECT_FALSE(victimComponent) << "DestroyNow makes references none at once";
    // V.Start is present because pending starts run before the Update pass begins. V.Update and
    // V.Late are absent because the victim was gone before its turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"V.Start", "V.Disable", "V.Destroy"}));
    // Another frame after the destruction checks that later passes cope with the victim's absence.
    scene.Frame(Frame60);
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            // Spawns once only; a second object in the next frame would add its own Create and
            // Enable to the journal.
            if (done) return;
            done = true;
            AddRecorder(GetScene().CreateObject("Late"), "L");
        }
    };
    scene.CreateObject("S").AddComponent<Spawner>();
    scene.Frame(Frame60);
    EXPECT_EQ(journal, (std::vector<std::string>{"L.Create", "L.Enable"}))
        << "no per-frame hook before OnStart, and OnStart waits for the next frame";
    journal.clear();
    scene.Frame(Frame60);
    // OnStart comes ahead of the fixed step too, not just ahead of Update. The step is due because
    // the scene has now accumulated 33.3 ms.
    EXPECT_EQ(journal, (std::vector<std::string>{"L.Start", "L.Fixed", "L.Update", "L.Late"}));
}

TEST_F(SceneTest, DeferredWorkRunsAfterUpdateAndQueuedWorkWaitsAFrame) {
    std::vector<std::string> order;
    struct Marker : Component {
        std::vector<std::string>* order = nullptr;
        void Update() override { order->push_back("Update"); }
    };
    scene.CreateObject("M").AddComponent<Marker>().order = &order;
    scene.Defer([&] {
        order.push_back("Deferred");
        // Queued while deferred work is already running, so it must wait for the next frame's
        // turn. Running it at once would let work that requeues itself keep a frame from ending.
        scene.Defer([&] { order.push_back("Nested"); });
    });
    scene.Frame(Frame60);
    EXPECT_EQ(order, (std::vector<std::string>{"Update", "Deferred"}));
    scene.Frame(Frame60);
    EXPECT_EQ(order, (std::vector<std::string>{"Update", "Deferred", "Update", "Nested"}));
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPose) {
    SceneObject& parent = scene.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject& child = scene.CreateObject("Child");
    child.GetTransform().SetPosition({1, 2, 3});
    // To stay at (1, 2, 3) in the world, the child's local position becomes (-3, 2, -9): its
    // offset from the parent is (-9, 2, 3), turned back by 90 degrees about Y.
    child.GetTransform().SetParent(&parent.GetTransform());
    glm::vec3 p = child.GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    parent.GetTransform().SetPosition({20, 0, 0});
    // The parent moved 10 along X, so the child goes from 1 to 11 with its local position
    // untouched.
    EXPECT_NEAR(child.GetTransform().Position().x, 11, 1e-4)
        << "a moved parent carries its children";
    // +90 degrees about Y turns forward (+Z) to the right (+X).
    glm::vec3 f = parent.GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

// A component switched off keeps its place on the hook lists: switched on
// again (at once, a frame later, or with its object) it runs where a fresh
// list would put it, and one switched on during a pass waits for the next.
struct ToggleCase {
    const char* name;
    std::function<void(SceneObject& a, Recorder& ra)> between;  // after frame 1
    std::vector<std::string> frame2;                            // the Updates then
    std::vector<std::string> frame3;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << c.name;
}

class HookListToggle : public SceneTest, public ::testing::WithParamInterface<ToggleCase> {};

// B is never touched and serves as the fixed point: A must come back before it, not at the end of
// the list.
TEST_P(HookListToggle, KeepsTheOrderAFreshListWouldGive) {
    SceneObject& a = scene.CreateObject("A");
    Recorder& ra = AddRecorder(a, "A");
    AddRecorder(scene.CreateObject("B"), "B");
    scene.Frame(Frame60);
    // Returns the labels of the Update entries in order ("A.Update" gives "A") and empties the
    // journal, so each call reports only what happened since the previous one.
    auto updates = [] {
        std::vector<std::string> got;
        for (const auto& line : journal)
            if (line.ends_with(".Update")) got.push_back(line.substr(0, line.find('.')));
        journal.clear();
        return got;
    };
    // Discards the creation entries and the updates of frame 1.
    updates();
    GetParam().between(a, ra);
    scene.Frame(Frame60);
    EXPECT_EQ(updates(), GetParam().frame2);
    scene.Frame(Frame60);
    EXPECT_EQ(updates(), GetParam().frame3);
}

const ToggleCase ToggleCases[] = {
    {"OffAndOnBetweenFrames",
     [](SceneObject&, Recorder& ra) {
         // Off and on again with no frame between, so A must neither lose its place nor be listed
         // twice.
         ra.SetEnabled(false);
         ra.SetEnabled(true);
     },
     {"A", "B"},
     {"A", "B"}},
    {"OffForAFrame", [](SceneObject&, Recorder& ra) { ra.SetEnabled(false); }, {"B"}, {"B"}},
    {"ObjectOffAndOnAgain",
     [](SceneObject& a, Recorder&) {
         // Toggles through the object instead of the component's own switch; the resulting order
         // must be the same.
         a.SetActive(false);
         a.SetActive(true);
     },
     {"A", "B"},
     {"A", "B"}},
};

// The case name becomes part of the test name, so it has to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HookListToggle, ::testing::ValuesIn(ToggleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ASwitchedOffComponentComesBackInItsPlaceAndNotInThePassThatWokeIt) {
    // B switches A (earlier in the order) and C (later) on during its Update.
    struct Waker : Component {
        Component* early = nullptr;
        Component* late = nullptr;
        bool wake = false;
        void Update() override {
            // Waker is not a Recorder, so it writes its own entry in the same format to be picked
            // up by the filter below.
            journal.push_back("W.Update");
            if (!wake) return;
            early->SetEnabled(true);
            late->SetEnabled(true);
            wake = false;
        }
    };
    Recorder& ra = AddRecorder(scene.CreateObject("A"), "A");
    auto& waker = scene.CreateObject("W").AddComponent<Waker>();
    Recorder& rc = AddRecorder(scene.CreateObject("C"), "C");
    waker.early = &ra;
    waker.late = &rc;
    scene.Frame(Frame60);
    ra.SetEnabled(false);
    rc.SetEnabled(false);
    // Lets a whole frame pass with both switched off, so the later wake-up is not just an off and
    // on between two frames.
    scene.Frame(Frame60);
    journal.clear();
    waker.wake = true;
    scene.Frame(Frame60);
    auto updates = [] {
        std::vector<std::string> got;
        for (const auto& line : journal)
            if (line.ends_with(".Update")) got.push_back(line);
        journal.clear();
        return got;
    };
    // C is the telling case: its place lies after the waker's, so a pass that looked only at the
    // current enabled state would still reach it. A's place has already gone by.
    EXPECT_EQ(updates(), (std::vector<std::string>{"W.Update"}))
        << "switched on during the pass: neither runs in it";
    scene.Frame(Frame60);
    EXPECT_EQ(updates(), (std::vector<std::string>{"A.Update", "W.Update", "C.Update"}));
}

// Counts what it hears of its object's children, and how many it saw then.
class ChildWatcher : public Component {
public:
    std::vector<int> heard;  // the child count at each call
    // Stores the count rather than just a tally of calls, which shows that the child list is
    // already updated when the hook runs.
    void OnTransformChildrenChanged() override { heard.push_back(GetTransform().ChildCount()); }
};

TEST_F(SceneTest, AChildJoiningOrLeavingIsHeardByTheObjectItsUnder) {
    EXPECT_EQ(HookMaskOf<ChildWatcher>(), HookChildrenChanged);
    SceneObject& hand = scene.CreateObject("Hand");
    SceneObject& other = scene.CreateObject("Other");
    auto& watcher = hand.AddComponent<ChildWatcher>();
    auto& otherWatcher = other.AddComponent<ChildWatcher>();
    SceneObject& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetParent(&hand.GetTransform());
    EXPECT_EQ(watcher.heard, (std::vector<int>{1})) << "heard with the child already there";
    // One move notifies both sides: the old parent sees 0 children and the new one sees 1.
    ball.GetTransform().SetParent(&other.GetTransform());
    EXPECT_EQ(watcher.heard, (std::vector<int>{1, 0})) << "and when it leaves";
    EXPECT_EQ(otherWatcher.heard, (std::vector<int>{1}));
    // Creating an object directly under a parent counts as joining, just like SetParent.
    scene.CreateObject("Made under it", &hand.GetTransform());
    EXPECT_EQ(watcher.heard, (std::vector<int>{1, 0, 1}));

    // Switched off, or on an inactive object, it hears nothing.
    watcher.SetEnabled(false);
    // Hand's watcher is off and misses the arrival, but Other is still active and hears the ball
    // leave, which gives its 0.
    ball.GetTransform().SetParent(&hand.GetTransform());
    other.SetActive(false);
    // Neither side can hear this move: the watcher on the old parent is off and the new parent is
    // inactive.
    ball.GetTransform().SetParent(&other.GetTransform());
    EXPECT_EQ(watcher.heard, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(otherWatcher.heard, (std::vector<int>{1, 0})) << "only the leave, while active";
}

TEST(SceneListTest, ReloadReplacesTheSceneAfterTheFrameAndKeepsProcessWideState) {
    TestSupport::TempDir dir;
    dir.Write("Scenes/Main.json", R"({"objects": [{"name": "Root"}]})");
    // Makes "Scenes/Main" resolve inside the temporary directory. The scene list is declared after
    // both helpers, so it is destroyed before the assets root and the directory go away.
    TestSupport::ScopedAssetsRoot root(dir.Path());
    SceneList scenes({"Scenes/Main"});
    Scene* first = &scenes.Load(0);
    Ref<SceneObject> oldRoot(first->Find("Root"));
    // Stops the test if the scene file did not load; otherwise the later check that the reference
    // is none would pass for the wrong reason.
    ASSERT_TRUE(oldRoot);
    const Platform::Template* cached = Resources::LoadTemplate("Scenes/Main");

    first->LoadScene(0);
    EXPECT_TRUE(oldRoot) << "the load waits for the end of the frame";
    scenes.Frame(Frame60);
    EXPECT_FALSE(oldRoot);
    // One for the direct Load and one for the reload requested through the scene.
    EXPECT_EQ(scenes.LoadCount(), 2);
    ASSERT_NE(scenes.Current()->Find("Root"), nullptr);
    // Comparing addresses shows that the reload reused the loaded template instead of parsing the
    // file again.
    EXPECT_EQ(Resources::LoadTemplate("Scenes/Main"), cached)
        << "loaded assets live for the process";
}

}  // namespace

namespace {

TEST(SceneListTest, AnObjectKeptAcrossLoadsLeavesTheOldSceneAndJoinsTheNewOne) {
    TestSupport::TempDir dir;
    dir.Write("Scenes/Main.json", R"({"objects": [{"name": "Root"}]})");
    TestSupport::ScopedAssetsRoot root(dir.Path());
    SceneList scenes({"Scenes/Main"});
    Scene* first = &scenes.Load(0);
    SceneObject& holder = first->CreateObject("Holder");
    // Starts under another object so that keeping it also has to detach it; Holder itself must
    // stay behind with the old scene.
    SceneObject& kept = first->CreateObject("Kept", &holder.GetTransform());
    kept.AddComponent<Recorder>("K");
    first->CreateObject("Child", &kept.GetTransform()).AddComponent<Recorder>("C");
    first->DontDestroyOnLoad(kept);
    EXPECT_EQ(kept.Parent(), nullptr) << "a kept object becomes a root";
    // Gets OnStart out of the way in the old scene, so a Start recorded after the load could only
    // be a second one.
    scenes.Frame(Frame60);
    journal.clear();

    first->LoadScene(0);
    scenes.Frame(Frame60);
    Scene& second = *scenes.Current();
    // The reference taken before the load is still used here: the object itself changes scene, it
    // is not copied.
    EXPECT_EQ(&kept.GetScene(), &second);
    EXPECT_EQ(second.Find("Kept/Child")->GetComponent<Recorder>()->label, "C");
    EXPECT_NE(second.Find("Root"), nullptr);
    EXPECT_EQ(second.Find("Holder"), nullptr) << "only the kept object moves";
    std::vector<std::string> moves;
    // Drops the per-frame entries, whose number depends on timing, and leaves only lifecycle ones.
    // The labels K and C contain none of the searched words.
    for (const std::string& e : journal)
        if (e.find("Update") == std::string::npos && e.find("Fixed") == std::string::npos &&
            e.find("Late") == std::string::npos)
            moves.push_back(e);
    // The whole kept tree is disabled before any of it is enabled again, parent before child both
    // times.
    EXPECT_EQ(moves, (std::vector<std::string>{"K.Disable", "C.Disable", "K.Enable", "C.Enable"}))
        << "no second Create or Start, no Destroy";
    journal.clear();
    scenes.Frame(Frame60);
    // Looks for one entry instead of comparing the full list, so fixed steps and the child's
    // entries do not matter.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "K.Update"), journal.end())
        << "the new scene runs it";
}

}  // namespace
