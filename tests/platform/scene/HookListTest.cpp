// The scene's per-frame hook lists are kept in place as components are
// switched on and off, added, destroyed and moved: after every change a
// frame must run exactly the components a walk of the tree gives (active
// objects, enabled components), in execution order and, within one order,
// in the order of the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

// One frame of this length runs one fixed step.
constexpr float OneFixedStep = 0.02f;

// The component pointer serves as an identity and is compared but not followed, so entries may
// outlast the component. The defaulted comparison lets whole call lists be compared in order.
struct Call {
    const Component* component;
    std::uint32_t hook;
    bool operator==(const Call&) const = default;
};
// Shared by every Logger in the running case, which is why the fixture clears it in SetUp and the
// tests clear it before each frame they check.
std::vector<Call> journal;

// Overrides all three hooks whatever mask it is added with, so a hook run outside its mask leaves
// an extra entry and fails the comparison.
class Logger : public Component {
public:
    void FixedUpdate() override { journal.push_back({this, HookFixedUpdate}); }
    void Update() override { journal.push_back({this, HookUpdate}); }
    void LateUpdate() override { journal.push_back({this, HookLateUpdate}); }
};

constexpr std::uint32_t HookSets[] = {HookUpdate, HookLateUpdate, HookFixedUpdate,
                                      HookUpdate | HookLateUpdate,
                                      HookUpdate | HookLateUpdate | HookFixedUpdate};
// Zero appears three times so that equal orders are common, because ties are where the order of
// the walk decides.
constexpr int Orders[] = {-10, 0, 0, 0, 7};

// What a frame must run: a walk of the tree, active objects only, enabled
// components (the loggers: they are what the journal shows), then a stable
// sort by execution order.
void Walk(const SceneObject& object, std::vector<const Component*>& out) {
    if (!object.ActiveInHierarchy()) return;
    // A component such as Switcher runs hooks without writing to the journal, so counting it here
    // would expect calls that Ran cannot show.
    for (const auto& c : object.Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<const Logger*>(c.get()))
            out.push_back(c.get());
    for (const auto& child : object.Children()) Walk(*child, out);
}

std::vector<Call> Expected(const Scene& scene) {
    std::vector<const Component*> walked;
    for (const auto& root : scene.Roots()) Walk(*root, walked);
    // Stability keeps ties in walk order: orders 7, 0, -10, 0 become -10, the first 0, the second
    // 0, then 7.
    std::stable_sort(walked.begin(), walked.end(), [](const Component* a, const Component* b) {
        return a->Order() < b->Order();
    });
    std::vector<Call> calls;
    for (std::uint32_t hook : {HookFixedUpdate, HookUpdate, HookLateUpdate})
        for (const Component* c : walked)
            if (c->HookMask() & hook) calls.push_back({c, hook});
    return calls;
}

// Groups the journal by hook to match the layout of Expected and keeps the order within each hook.
// A frame with two fixed steps would list those calls twice, hence the chosen frame length.
std::vector<Call> Ran() {
    std::vector<Call> calls;
    for (std::uint32_t hook : {HookFixedUpdate, HookUpdate, HookLateUpdate})
        for (const Call& call : journal)
            if (call.hook == hook) calls.push_back(call);
    return calls;
}

class HookListTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }

    Component& AddLogger(SceneObject& object) {
        // Both bounds of this distribution are inclusive, so the upper one is the size less one.
        std::uniform_int_distribution<std::size_t> hooks(0, std::size(HookSets) - 1),
            orders(0, std::size(Orders) - 1);
        return object.AddComponent(std::make_unique<Logger>(), HookSets[hooks(random)],
                                   Orders[orders(random)]);
    }
    // Adds zero to two loggers, so some objects have nothing to run and merely pass the walk on to
    // their children.
    SceneObject& NewObject(Transform* parent) {
        SceneObject& o = scene.CreateObject("O" + std::to_string(made++), parent);
        int count = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < count; ++i) AddLogger(o);
        return o;
    }
    // Includes inactive objects, so that they can be switched on again. The stack does not give
    // tree order, which is fine for random picks, and the pointers hold only until the next change
    // destroys something.
    std::vector<SceneObject*> Objects() const {
        std::vector<SceneObject*> all;
        std::vector<SceneObject*> stack;
        for (const auto& root : scene.Roots())
            if (root->IsAlive()) stack.push_back(root.get());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            all.push_back(o);
            for (const auto& child : o->Children())
                if (child->IsAlive()) stack.push_back(child.get());
        }
        return all;
    }
    template <class T>
    T* Pick(const std::vector<T*>& from) {
        // Without this test, size() - 1 would wrap round to a huge upper bound for an empty list.
        if (from.empty()) return nullptr;
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    }
    std::vector<Component*> Components() const {
        std::vector<Component*> all;
        for (SceneObject* o : Objects())
            for (const auto& c : o->Components())
                if (c->IsAlive()) all.push_back(c.get());
        return all;
    }

    Scene scene;
    // A fixed seed makes a failing step repeat with the same build. Another standard library may
    // turn the same numbers into other choices.
    std::mt19937 random{20261224};
    int made = 0;
};

TEST_F(HookListTest, EveryFrameRunsWhatAWalkOfTheTreeGivesAfterEveryChange) {
    for (int i = 0; i < 6; ++i) {
        SceneObject& root = NewObject(nullptr);
        // Each pass makes a child and a grandchild, so a root heads 7 objects and the scene starts
        // with 42 on three levels.
        for (int j = 0; j < 3; ++j) NewObject(&NewObject(&root.GetTransform()).GetTransform());
    }
    scene.Frame(OneFixedStep);
    const char* names[] = {"switch a component", "switch an object",        "move an object",
                           "add a component",    "destroy a component now", "destroy an object",
                           "make an object",     "destroy an object now"};
    std::vector<int> seen(std::size(names), 0);
    for (int step = 0; step < 600; ++step) {
        int kind = std::uniform_int_distribution<int>(0, std::size(names) - 1)(random);
        std::vector<SceneObject*> objects = Objects();
        switch (kind) {
            case 0:
                if (Component* c = Pick(Components())) c->SetEnabled(!c->Enabled());
                break;
            case 1:
                if (SceneObject* o = Pick(objects)) o->SetActive(!o->ActiveSelf());
                break;
            case 2: {
                SceneObject* o = Pick(objects);
                SceneObject* to = Pick(objects);
                if (!o) break;
                // Never under itself or one of its own.
                if (to && (to == o || to->GetTransform().IsChildOf(o->GetTransform())))
                    to = nullptr;
                // A target inside the object's own subtree would form a cycle, so in that case the
                // object becomes a root instead.
                o->GetTransform().SetParent(to ? &to->GetTransform() : nullptr);
                // Counted after the move, so the object itself is included: joining three children
                // gives 4, and the index is drawn from 0 to 3.
                int siblings =
                    to ? to->GetTransform().ChildCount() : static_cast<int>(scene.Roots().size());
                if (to && siblings > 1)
                    o->GetTransform().SetSiblingIndex(
                        std::uniform_int_distribution<int>(0, siblings - 1)(random));
                break;
            }
            case 3:
                if (SceneObject* o = Pick(objects)) AddLogger(*o);
                break;
            case 4:
                if (Component* c = Pick(Components())) scene.DestroyNow(*c);
                break;
            case 5:
                // Destroying an object takes its subtree along, so small scenes are left alone to
                // keep something for later steps to change.
                if (objects.size() > 8)
                    if (SceneObject* o = Pick(objects)) scene.Destroy(*o);
                break;
            case 6: {
                SceneObject* parent = Pick(objects);
                NewObject(parent ? &parent->GetTransform() : nullptr);
                break;
            }
            default:
                if (objects.size() > 8)
                    if (SceneObject* o = Pick(objects)) scene.DestroyNow(*o);
                break;
        }
        ++seen[static_cast<std::size_t>(kind)];
        journal.clear();
        // Must be worked out before the frame, since a deferred destroy is completed by that frame
        // and the tree then no longer shows what it started with.
        std::vector<Call> expected = Expected(scene);
        scene.Frame(OneFixedStep);
        ASSERT_EQ(Ran(), expected) << "after step " << step << " (" << names[kind] << ")";
    }
    // Of 600 steps about 75 fall to each kind, so more than 20 is a loose limit. A step counts
    // even when it found nothing to change.
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 20) << names[k];
}

// Changes made by a hook mid-walk (switching others, moving an object
// under another parent): the next frame runs what the walk gives.
class Switcher : public Component {
public:
    std::vector<Component*> targets;
    SceneObject* moved = nullptr;
    SceneObject* newParent = nullptr;
    bool armed = false;
    void Update() override {
        if (!armed) return;
        // Disarmed before the changes, so each arming acts once and the frame that is compared
        // changes nothing itself.
        armed = false;
        for (Component* c : targets) c->SetEnabled(!c->Enabled());
        if (moved)
            moved->GetTransform().SetParent(newParent ? &newParent->GetTransform() : nullptr);
    }
};

TEST_F(HookListTest, ChangesMadeByAHookShowInTheNextFrame) {
    SceneObject& a = NewObject(nullptr);
    SceneObject& b = NewObject(nullptr);
    SceneObject& c = NewObject(&b.GetTransform());
    std::vector<Component*> loggers;
    for (SceneObject* o : {&a, &b, &c})
        for (int i = 0; i < 2; ++i) loggers.push_back(&AddLogger(*o));
    auto& switcher = a.AddComponent<Switcher>();
    // The list holds two loggers for each of a, b and c, so these are the second of a and the
    // first of c: one on the switcher's own object, one on the object that moves.
    switcher.targets = {loggers[1], loggers[4]};
    scene.Frame(OneFixedStep);
    for (int frame = 0; frame < 8; ++frame) {
        // A move happens in frames 2 and 5. Frame 2 sets b, already the parent, and frame 5 takes
        // c over to a. The other frames only switch the two targets.
        switcher.moved = frame % 3 == 2 ? &c : nullptr;
        switcher.newParent = frame % 2 ? &a : &b;
        switcher.armed = true;
        scene.Frame(OneFixedStep);
        // Drops the calls of the frame in which the changes were made, since only the following
        // frame is compared.
        journal.clear();
        std::vector<Call> expected = Expected(scene);
        scene.Frame(OneFixedStep);
        EXPECT_EQ(Ran(), expected) << "frame " << frame;
    }
}

}  // namespace
