// The shared game data: the configuration assets, fresh progress and match
// data, and the money signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/MoneyChangeSignal.h"
#include "data/PlayerData.h"
#include "platform/assets/Resources.h"
#include "platform/services/SignalHub.h"

namespace {

TEST(GameConfig, LoadsFromTheConfigFolderWithItsBallSpeedAssets) {
    auto* config = Platform::Resources::Load<Arena::GameConfig>("Config/GameConfig");
    ASSERT_NE(config, nullptr);
    EXPECT_GE(config->CountLevelsInGameLoop, 1);
    ASSERT_NE(config->StandartBallSpeedData, nullptr);
    ASSERT_NE(config->BigBallSpeedData, nullptr);
    // The pointers themselves are compared, not the contents: loading the path again must hand
    // back the very object the config refers to, so a switch set through one is seen through the
    // other.
    EXPECT_EQ(config->StandartBallSpeedData,
              Platform::Resources::Load<Arena::BallSpeedData>("Config/StandartBallSpeedData"));
    auto team = config->FindTeamColor(1);
    ASSERT_TRUE(team.has_value());
    EXPECT_EQ(team->ID(), 1);
    // An id without an entry gives an empty optional instead of a fallback colour, so a caller has
    // to check before reading it.
    EXPECT_FALSE(config->FindTeamColor(99).has_value());
    for (float percent : {config->StandartAIAccuracyPercent, config->HardModeAIAccuracyPercent}) {
        EXPECT_GE(percent, 0.0f);
        EXPECT_LE(percent, 100.0f);
    }
}

TEST(BallSpeedData, HardModeSwitchPicksTheSpeed) {
    auto* data = Platform::Resources::Load<Arena::BallSpeedData>("Config/StandartBallSpeedData");
    ASSERT_NE(data, nullptr);
    // The switch lives in the loaded asset, not in this test, so each check sets it explicitly
    // first instead of relying on the value it was loaded with.
    data->SetHardMode(true);
    EXPECT_EQ(data->CurrentSpeed(), data->HardModeSpeed());
    data->SetHardMode(false);
    EXPECT_EQ(data->CurrentSpeed(), data->StandartSpeed());
}

TEST(PlayerData, FreshProgressIsAllZeroButVibratto) {
    Arena::PlayerData data;
    EXPECT_EQ(data.LevelIndex, 0);
    EXPECT_EQ(data.FakeLevelIndex, 0);
    EXPECT_EQ(data.Money, 0.0f);
    EXPECT_TRUE(data.Vibratto);
    EXPECT_FALSE(data.FirstLaunchInGameForSDK || data.TutorialCompleted || data.LastGameIsWin ||
                 data.FirstLevelsCicle);
}

TEST(PlayerData, AddMoneySetsTheTotalAndAlwaysTellsTheListeners) {
    Arena::PlayerData data;
    std::vector<float> heard;
    auto signal = Platform::SignalHub::Get<Arena::MoneyChangeSignal>();
    // The lambda holds a reference to the local list, and the signal comes from the hub, not from
    // this test. The listener therefore has to be removed before the list goes out of scope.
    auto id = signal->AddListener([&](float money) { heard.push_back(money); });
    data.AddMoney(30.0f);
    // Without an argument AddMoney returns the total; with one it replaces the total. Passing 30
    // back therefore leaves 30, not 60, and the listener hears 30 a second time.
    data.AddMoney(data.AddMoney());  // unchanged, still dispatched
    signal->RemoveListener(id);
    EXPECT_EQ(data.Money, 30.0f);
    EXPECT_THAT(heard, ::testing::ElementsAre(30.0f, 30.0f));
}

TEST(GameData, StartsEmpty) {
    Arena::GameData data;
    EXPECT_TRUE(data.UnitBases.empty());
    EXPECT_TRUE(data.UnitsInTeam.empty());
    EXPECT_TRUE(data.BallSpawns.empty());
    EXPECT_FALSE(data.Player);
    EXPECT_EQ(data.RoundTime, 0.0f);
    EXPECT_FALSE(data.StartToBattle || data.PlayerWin || data.BattleCompleted ||
                 data.EnemyTeamWinner || data.HardMode);
}

}  // namespace
