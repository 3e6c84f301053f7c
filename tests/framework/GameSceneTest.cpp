// A scene holds one bootstrap; a second one is removed and named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

TEST(GameScene, SecondBootstrapIsRemovedAndNamedInTheError) {
    Platform::Scene scene;
    Platform::SceneObject& holder = scene.CreateObject("Holder");
    holder.SetActive(false);
    Platform::SceneObject& first = scene.CreateObject("Bootstrap", &holder.GetTransform());
    auto& survivor = first.AddComponent<Vantor::Bootstrap>();
    scene.CreateObject("Bootstrap (1)", &holder.GetTransform()).AddComponent<Vantor::Bootstrap>();
    ErrorCapture capture;
    holder.SetActive(true);

    EXPECT_EQ(Vantor::Bootstrap::Instance(), &survivor);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_EQ(capture.errors[0],
              "Found duplicate Singleton in scene hierarchy. Type of: Bootstrap and GO name: "
              "Bootstrap (1)!");
    EXPECT_EQ(holder.Find("Bootstrap (1)"), nullptr);

    // One added to the running scene is the duplicate itself.
    scene.CreateObject("Late").AddComponent<Vantor::Bootstrap>();
    EXPECT_EQ(Vantor::Bootstrap::Instance(), &survivor);
    EXPECT_EQ(capture.errors.size(), 2u);
    scene.NotifyApplicationQuit();
    EXPECT_EQ(Vantor::Bootstrap::Instance(), nullptr);
}

}  // namespace
}  // namespace VantorTest
