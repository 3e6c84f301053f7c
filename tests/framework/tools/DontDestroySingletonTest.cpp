// The single instance meant to outlive scene loads: the first one created
// stays and becomes a root object; a later one removes its own object.
#include <gtest/gtest.h>

#include "framework/FrameworkFixture.h"
#include "framework/tools/DontDestroySingleton.h"

namespace VantorTest {
namespace {

class Keeper : public Vantor::Tools::DontDestroySingleton<Keeper> {};

TEST(DontDestroySingleton, FirstStaysAsARootAndALaterOneRemovesItself) {
    Platform::Scene scene;
    Platform::SceneObject& parent = scene.CreateObject("Services");
    Platform::SceneObject& firstObject = scene.CreateObject("Keeper", &parent.GetTransform());
    auto& first = firstObject.AddComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), &first);
    EXPECT_EQ(firstObject.GetTransform().Parent(), nullptr);

    ErrorCapture capture;
    scene.CreateObject("Keeper (1)").AddComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), &first);
    EXPECT_EQ(scene.Find("Keeper (1)"), nullptr);
    // Unlike Singleton<T>, the quiet form reports nothing.
    EXPECT_TRUE(capture.errors.empty());

    scene.NotifyApplicationQuit();
    EXPECT_EQ(Keeper::Instance(), nullptr);
}

}  // namespace
}  // namespace VantorTest
