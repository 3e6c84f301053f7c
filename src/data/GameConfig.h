#pragma once
// GameConfig: every tuning value of the game, one asset per game
// (assets/Config/GameConfig.json), assigned to the bootstrap in the scene and
// injected into every game system. Designers set the fields; the game
// changes none of them at run time (the ball speed assets' HardMode switch
// lives on those assets).
#include <cstdint>
#include <optional>
#include <vector>

#include "data/BallSpeedData.h"
#include "data/TeamColor.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Template.h"

namespace Arena {

class GameConfig : public Platform::Asset {
public:
    // Levels in the loop; a LevelIndex at or above it starts again at 0. At least 1.
    std::int32_t CountLevelsInGameLoop = 10;
    // Level number (LevelIndex + 1) multiples of this are hard; 0 means never.
    std::int32_t HardModeEveryNlevels = 5;
    // Player walking speed at full joystick deflection, world units per second.
    float PlayerMovmentSpeed = 5.0f;
    // Base cool-down of a spawner added during the match, seconds.
    float DefaultTimeSpawn = 3.0f;
    // Cool-down seconds added per spawner the same team has added.
    float MultiplyPerBallSpawners = 0.5f;
    // Battle seconds per increment of the player team's ball speed bonus.
    float AddPlayerTeamBallSpeedPerSeconds = 10.0f;
    // Bonus speed per increment, world units per second (the bonus caps at 8.5).
    float PlayerTeamBallSpeedPerAdding = 1.0f;
    // Battle seconds per increment of the player team's free-ball chance.
    float AddPlayerTeamMoveForBallChansePerSeconds = 10.0f;
    // Percent added to that chance per increment (never above 100 in total).
    float PlayerTeamMoveForBallChansePercentAdding = 5.0f;
    // Character templates; each computer character is spawned from one at random.
    std::vector<Platform::Template*> AIUnits;
    std::vector<TeamColor> TeamColors;
    // Seconds everyone stands still after the player's character was converted.
    float DelayBeforeChangePlayerCharacter = 1.0f;
    float MinWinRewardMoney = 50.0f;
    float MaxWinRewardMoney = 100.0f;
    float MinLoseRewardMoney = 10.0f;
    float MaxLoseRewardMoney = 30.0f;
    // Throwing accuracy of computer characters, percent 0 to 100.
    float StandartAIAccuracyPercent = 50.0f;
    float HardModeAIAccuracyPercent = 80.0f;
    // Chance, percent, that a computer character looking for a ball goes for a free one.
    float ChanceMovingToFreeBall = 50.0f;
    BallSpeedData* BigBallSpeedData = nullptr;
    BallSpeedData* StandartBallSpeedData = nullptr;

    // The colour entry of a team, or none.
    std::optional<TeamColor> FindTeamColor(std::int32_t teamId) const;

    void VisitFields(Platform::FieldVisitor& v) override;
    // Keeps the two accuracies within 0 to 100 (a warning names a value
    // that was out of range).
    void OnLoaded() override;
};

}  // namespace Arena
