// The game's own scene file: the match flow from the lobby to the battle,
// played on the shipped levels, as a player would see it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "characters/UnitBase.h"
#include "flow/Level.h"
#include "framework/FrameworkFixture.h"
#include "framework/tools/SaveExtension.h"
#include "platform/scene/SceneList.h"

namespace VantorTest {
namespace {

void StoreProgress(const Arena::PlayerData& progress) {
    Vantor::Extensions::SaveExtension::Save(progress, "saveKey");
}

TEST(GameScene, StartsThroughTheInstallersIntoMenuWithNoError) {
    Platform::Preferences::Open(FreshPrefsFile());
    Arena::PlayerData returning;
    returning.FirstLaunchInGameForSDK = true;  // the lobby waits for Play
    StoreProgress(returning);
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

}  // namespace
}  // namespace VantorTest
