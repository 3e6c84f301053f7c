// Finding components by class through the scene's index: after every kind of
// change to the tree it finds exactly what a walk of the tree finds, in the
// same order, and it never holds a component whose memory is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "support/TestSupport.h"

namespace {

using namespace Platform;
// Compares the scene's component search with a plain recursive walk, then checks what the index
// holds as trees are attached, memory is freed and scenes are replaced. The walk is the reference:
// the returned list, the caller's list and the first match must agree with its pointers and their
// order, with and without inactive objects. Destroy is deferred to the end of a frame, so the
// cases that count freed components run a frame before they look.
constexpr float Frame60 = 1.0f / 60.0f;

// A search for Base must also return Derived objects, while Other shares nothing with them but
// Component.
class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};
// An interface beside Component, found by a cross-cast.
class Tagged {
public:
    virtual ~Tagged() = default;
};
// Tagged does not derive from Component, so a Tagged search has to test the object's real class at
// run time, and the pointer found may differ from the Component address.
class TaggedOther : public Other, public Tagged {};

// What a search did before the index: a depth-first walk with a type test
// per component, pruning inactive objects unless asked not to.
template <class T>
void Walk(const SceneObject& object, bool includeInactive, std::vector<T*>& out) {
    // Returning here drops the whole subtree, not just this object's components.
    if (!includeInactive && !object.ActiveInHierarchy()) return;
    // Components come before children, which gives the order that the index must reproduce. Those
    // no longer alive are passed over even while the object still holds them.
    for (const auto& c : object.Components())
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : object.Children()) Walk(*child, includeInactive, out);
}
template <class T>
std::vector<T*> Walked(const Scene& scene, bool includeInactive) {
    std::vector<T*> out;
    for (const auto& root : scene.Roots()) Walk(*root, includeInactive, out);
    return out;
}

// Comparing vectors of pointers checks identity, number and order at once.
template <class T>
void ExpectSameAsWalk(const Scene& scene, const std::string& step) {
    for (bool includeInactive : {false, true}) {
        std::vector<T*> expected = Walked<T>(scene, includeInactive);
        EXPECT_EQ(scene.FindAll<T>(includeInactive), expected)
            << step << " (includeInactive " << includeInactive << ")";
        // The three nulls must disappear: the search replaces the contents of the list and does
        // not append to them.
        std::vector<T*> kept{nullptr, nullptr, nullptr};  // a caller's list, not empty
        scene.FindAll(kept, includeInactive);
        EXPECT_EQ(kept, expected) << step << ": the caller's list";
        EXPECT_EQ(scene.FindFirst<T>(includeInactive), expected.empty() ? nullptr : expected[0])
            << step << " (includeInactive " << includeInactive << ")";
    }
}

void ExpectAllSameAsWalk(const Scene& scene, const std::string& step) {
    ExpectSameAsWalk<Base>(scene, step);
    ExpectSameAsWalk<Derived>(scene, step);
    ExpectSameAsWalk<Other>(scene, step);
    ExpectSameAsWalk<Tagged>(scene, step);
    ExpectSameAsWalk<Component>(scene, step);
}

// A small tree: A (Base, Derived) with children A1 (Other) and A2 (Derived,
// TaggedOther); B (Base) with child B1 (TaggedOther); C inactive (Derived).
struct Tree {
    // Members are initialised in the order they are declared, so scene must stay first and each
    // parent must precede its children. Building a Tree thus already creates the six objects in
    // the scene.
    Scene& scene;
    SceneObject& a = scene.CreateObject("A");
    SceneObject& a1 = scene.CreateObject("A1", &a.GetTransform());
    SceneObject& a2 = scene.CreateObject("A2", &a.GetTransform());
    SceneObject& b = scene.CreateObject("B");
    SceneObject& b1 = scene.CreateObject("B1", &b.GetTransform());
    SceneObject& c = scene.CreateObject("C");
    explicit Tree(Scene& s) : scene(s) {
        a.AddComponent<Base>();
        a.AddComponent<Derived>();
        a1.AddComponent<Other>();
        a2.AddComponent<Derived>();
        a2.AddComponent<TaggedOther>();
        b.AddComponent<Base>();
        b1.AddComponent<TaggedOther>();
        c.AddComponent<Derived>();
        c.SetActive(false);
    }
};

TEST(ComponentIndexTest, FindsWhatAWalkFindsAfterEveryKindOfChange) {
    Scene scene;
    Tree tree(scene);
    struct Step {
        std::string name;
        std::function<void(Tree&)> change;
    };
    // The steps build on each other and their order matters. A1 has moved under B1 by the time B
    // is destroyed, so it goes too, and after that the references b, b1 and a1 must not be used.
    // The later steps touch only the scene and C.
    const std::vector<Step> steps = {
        {"built", [](Tree&) {}},
        {"component added to a searched class first seen now",
         [](Tree& t) { t.b1.AddComponent<Derived>(); }},
        {"object deactivated", [](Tree& t) { t.a.SetActive(false); }},
        {"object activated again", [](Tree& t) { t.a.SetActive(true); }},
        {"inactive object activated", [](Tree& t) { t.c.SetActive(true); }},
        {"component disabled (still found)",
         [](Tree& t) { t.a.GetComponent<Base>()->SetEnabled(false); }},
        {"reparented under a later root",
         [](Tree& t) { t.a1.GetTransform().SetParent(&t.b1.GetTransform()); }},
        {"moved to the front of its siblings",
         [](Tree& t) { t.c.GetTransform().SetSiblingIndex(0); }},
        {"made a root", [](Tree& t) { t.a2.GetTransform().SetParent(nullptr); }},
        {"deferred destroy before the end of the frame",
         [](Tree& t) { t.scene.Destroy(*t.b.GetComponent<Base>()); }},
        {"deferred destroy after the end of the frame", [](Tree& t) { t.scene.Frame(Frame60); }},
        {"component destroyed now",
         [](Tree& t) { t.scene.DestroyNow(*t.a.GetComponent<Derived>()); }},
        {"object destroyed now", [](Tree& t) { t.scene.DestroyNow(t.b); }},
        {"memory freed at the end of the frame", [](Tree& t) { t.scene.Frame(Frame60); }},
        {"new objects under an inactive parent",
         [](Tree& t) {
             // C was activated by an earlier step. Switching it off first means that C1 is created
             // under an inactive parent and should turn up only when inactive objects are
             // included.
             t.c.SetActive(false);
             t.scene.CreateObject("C1", &t.c.GetTransform()).AddComponent<TaggedOther>();
         }},
    };
    for (const Step& step : steps) {
        step.change(tree);
        ExpectAllSameAsWalk(scene, step.name);
    }
}

TEST(ComponentIndexTest, ATreeNotYetInTheSceneIsNotFound) {
    Scene scene;
    scene.CreateObject("Root").AddComponent<Base>();
    // Built for the scene, as the template builder does, but not attached.
    auto loose = std::make_unique<SceneObject>(scene, "Loose");
    loose->AddComponent<Base>();
    // Inactive objects are included here, so the loose component is missing because its tree is
    // not attached, not because it is inactive.
    EXPECT_EQ(scene.FindAll<Base>(true).size(), 1u);
    Base* root = scene.FindFirst<Base>(true);
    // A null parent and index 0 put the tree in front of the existing root. The move empties
    // loose, so the next line reaches the object through the list of roots.
    scene.Attach(std::move(loose), nullptr, 0);
    scene.Activate(*scene.Roots().front());
    ASSERT_EQ(scene.FindAll<Base>().size(), 2u);
    EXPECT_NE(scene.FindAll<Base>()[0], root) << "attached first among the roots: found first";
}

TEST(ComponentIndexTest, ComponentsLeaveTheListWhenTheirMemoryGoes) {
    Scene scene;
    SceneObject& keep = scene.CreateObject("Keep");
    keep.AddComponent<Base>();
    SceneObject& go = scene.CreateObject("Go");
    go.AddComponent<Base>();
    go.AddComponent<Other>();
    scene.CreateObject("Child", &go.GetTransform()).AddComponent<Derived>();
    Other& lone = keep.AddComponent<Other>();
    std::size_t listed = scene.Index().ListedCount();
    scene.Destroy(go);
    scene.Destroy(lone);
    scene.Frame(Frame60);
    // Four components go: Base and Other on Go, Derived on its child, and the extra Other on Keep.
    // Taking the difference keeps the check independent of what else is listed.
    EXPECT_EQ(scene.Index().ListedCount(), listed - 4);
    EXPECT_EQ(scene.FindAll<Other>().size(), 0u);
    EXPECT_EQ(scene.FindAll<Base>().size(), 1u);
}

// The object was built with a reference to the scene, which is gone by the time the object is
// destroyed. Reaching the end without a crash is the result.
TEST(ComponentIndexTest, ALooseTreeMayOutliveItsScene) {
    std::unique_ptr<SceneObject> loose;
    {
        Scene scene;
        loose = std::make_unique<SceneObject>(scene, "Loose");
        loose->AddComponent<Base>();
    }
    loose.reset();  // no index left to leave: must not reach into the gone scene
    SUCCEED();
}

TEST(ComponentIndexTest, AKeptRootIsFoundInTheNextSceneOnlyAndSurvivesTheOldOne) {
    TestSupport::TempDir dir;
    dir.Write("Scenes/Main.json", R"({"objects": [{"name": "Root"}]})");
    TestSupport::ScopedAssetsRoot root(dir.Path());
    SceneList list({"Scenes/Main"});
    Scene* first = &list.Load(0);
    first->CreateObject("Level").AddComponent<Other>();
    SceneObject& kept = first->CreateObject("Kept");
    Base& base = kept.AddComponent<Base>();
    first->CreateObject("Inner", &kept.GetTransform()).AddComponent<Derived>();
    first->DontDestroyOnLoad(kept);
    // The same scene is loaded again, and the switch is complete only after list.Frame. From then
    // on first must not be used, while kept and base still refer to live objects.
    first->LoadScene(0);
    list.Frame(Frame60);
    Scene* second = list.Current();
    ASSERT_EQ(list.LoadCount(), 2);
    // The two are Base on Kept and Derived on Inner. The first must have its old address, which
    // shows that the root was carried over and not rebuilt.
    std::vector<Base*> found = second->FindAll<Base>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &base);
    EXPECT_EQ(second->FindAll<Other>().size(), 0u) << "the old level's went with it";
    ExpectAllSameAsWalk(*second, "after the load");
    // Destroyed in the new scene, it leaves the new scene's lists.
    std::size_t listed = second->Index().ListedCount();
    second->Destroy(kept);
    list.Frame(Frame60);
    // Both components of the kept tree leave: its Base and the Derived on the child.
    EXPECT_EQ(second->Index().ListedCount(), listed - 2);
    ExpectAllSameAsWalk(*second, "kept root destroyed");
}

}  // namespace
