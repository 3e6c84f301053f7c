// The single instance that outlives scene loads: the first one created
// stays, becomes a root object and is handed to the next scene; a later one
// (the next scene's own copy) removes its own object.
#include <gtest/gtest.h>

#include "framework/tools/DontDestroySingleton.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneList.h"
#include "support/FrameworkScene.h"
#include "support/TestSupport.h"

namespace VantorTest {
namespace {

// Counts enables and starts, so the tests can tell an object that moved between scenes from one
// that was created again. The first test stays in one scene and adds a second Keeper by hand; the
// other loads the same scene file twice, so that the second load brings a rival copy. Both end
// with NotifyApplicationQuit(), which clears the static instance that would otherwise reach into
// the next test.
class Keeper : public Vantor::Tools::DontDestroySingleton<Keeper> {
public:
    int enables = 0, starts = 0;
    void OnEnable() override { ++enables; }
    void OnStart() override { ++starts; }
};
// Lets the scene file below create the component from its type name "Keeper".
PLATFORM_REGISTER_COMPONENT(Keeper)

TEST(DontDestroySingleton, FirstStaysAsARootAndALaterOneRemovesItself) {
    Platform::Scene scene;
    Platform::SceneObject& parent = scene.CreateObject("Services");
    Platform::SceneObject& firstObject = scene.CreateObject("Keeper", &parent.GetTransform());
    auto& first = firstObject.AddComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), &first);
    EXPECT_EQ(firstObject.GetTransform().Parent(), nullptr);

    ErrorCapture capture;
    // The returned reference is not kept, because the object removes itself.
    scene.CreateObject("Keeper (1)").AddComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), &first);
    EXPECT_EQ(scene.Find("Keeper (1)"), nullptr);
    // Unlike Singleton<T>, the quiet form reports nothing.
    EXPECT_TRUE(capture.errors.empty());

    scene.NotifyApplicationQuit();
    EXPECT_EQ(Keeper::Instance(), nullptr);
}

TEST(DontDestroySingleton, SurvivesASceneLoadAndTheNextScenesCopyGoes) {
    TestSupport::TempDir dir;
    dir.Write("Scenes/Kept.json", R"({"objects": [
        {"name": "Services", "children": [{"name": "Keeper", "components": [{"type": "Keeper"}]}]},
        {"name": "Level"}]})");
    TestSupport::ScopedAssetsRoot root(dir.Path());
    Platform::SceneList scenes({"Scenes/Kept"});
    Platform::Scene* first = &scenes.Load(0);
    scenes.Frame(1.0f / 60.0f);
    Keeper* keeper = Keeper::Instance();
    ASSERT_NE(keeper, nullptr);
    // A Ref turns false once its object is gone, where a raw pointer would dangle.
    Platform::Ref<Platform::SceneObject> level(first->Find("Level"));

    first->LoadScene(0);
    scenes.Frame(1.0f / 60.0f);
    EXPECT_FALSE(level) << "the rest of the old scene is gone";
    Platform::Scene& second = *scenes.Current();
    EXPECT_EQ(Keeper::Instance(), keeper) << "the same object, taken over by the new scene";
    EXPECT_EQ(&keeper->GetScene(), &second);
    EXPECT_EQ(second.FindAll<Keeper>().size(), 1u) << "the new scene's own copy removed itself";
    EXPECT_EQ(second.Find("Keeper"), &keeper->GetSceneObject());
    EXPECT_NE(second.Find("Level"), nullptr);
    // Gives a second OnStart the chance to happen, so that the count of 1 means something; the two
    // enables are one for each scene.
    scenes.Frame(1.0f / 60.0f);
    EXPECT_EQ(keeper->enables, 2) << "it left the old scene and joined the new one";
    EXPECT_EQ(keeper->starts, 1) << "it is not started again";
    second.NotifyApplicationQuit();
}

}  // namespace
}  // namespace VantorTest
