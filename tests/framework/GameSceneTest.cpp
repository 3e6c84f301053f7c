// The game's own scene file starts up through the installers into Menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/FrameworkFixture.h"
#include "platform/scene/SceneList.h"

namespace VantorTest {
namespace {

TEST(GameScene, StartsThroughTheInstallersIntoMenuWithNoError) {
    Platform::Preferences::Open(FreshPrefsFile());
    ErrorCapture capture;
    Platform::SceneList scenes({"Scenes/Game"});
    scenes.Load(0);
    for (int i = 0; i < 5; ++i) scenes.Frame(1.0f / 60.0f);

    EXPECT_THAT(capture.errors, ::testing::IsEmpty());
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_TRUE(bootstrap->Started());
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Menu);
    for (GameStateID id :
         {GameStateID::Menu, GameStateID::Loading, GameStateID::PrepareToBattle, GameStateID::Game,
          GameStateID::MainCharacterChange, GameStateID::Result})
        EXPECT_NE(bootstrap->Fsm()->TryGetState(id), nullptr) << Vantor::EnumName(id);
    ASSERT_NE(bootstrap->config(), nullptr);
    EXPECT_NE(bootstrap->config()->StandartBallSpeedData, nullptr);

    // A restart saves and reloads; the next scene starts afresh.
    bootstrap->GameData()->RoundTime = 5.0f;
    bootstrap->PlayerData()->LevelIndex = 4;
    bootstrap->GameRestart(0);
    scenes.Frame(1.0f / 60.0f);
    scenes.Frame(1.0f / 60.0f);
    EXPECT_EQ(scenes.LoadCount(), 2);
    EXPECT_TRUE(Platform::Preferences::HasKey("saveKey"));
    ASSERT_NE(Vantor::Bootstrap::Instance(), nullptr);
    EXPECT_EQ(Vantor::Bootstrap::Instance()->GameData()->RoundTime, 0.0f);
    EXPECT_EQ(Vantor::Bootstrap::Instance()->PlayerData()->LevelIndex, 4);
    EXPECT_EQ(Vantor::Bootstrap::Instance()->GetCurrentGamestateID(), GameStateID::Menu);
    EXPECT_THAT(capture.errors, ::testing::IsEmpty());
}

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
