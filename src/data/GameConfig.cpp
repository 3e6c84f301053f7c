/*
 * Maps the tuning asset's members to named fields and, once loaded, forces the two accuracies into
 * percent range. It also looks up team colours in the loaded list. The range step corrects values
 * in place, so later readers get the corrected number without checking it themselves.
 */
#include "data/GameConfig.h"

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Arena {
namespace {

// Changes the caller's value and warns only when clamping moved it: 120 becomes 100 with a
// warning, while 80 passes silently.
void ClampPercent(const std::string& path, const char* name, float& value) {
    float clamped = std::clamp(value, 0.0f, 100.0f);
    if (clamped != value) {
        Platform::Log::Warning("data", "[{}] {}: {} is outside 0 to 100; using {}", path, name,
                               value, clamped);
        value = clamped;
    }
}

}  // namespace

// Searches in list order, so the first entry wins if two share a team number. The result is a
// copy, and an unknown team gives an empty optional rather than a default colour.
std::optional<TeamColor> GameConfig::FindTeamColor(std::int32_t teamId) const {
    for (const TeamColor& entry : TeamColors)
        if (entry.ID() == teamId) return entry;
    return std::nullopt;
}

void GameConfig::VisitFields(Platform::FieldVisitor& v) {
    v.Field("CountLevelsInGameLoop", CountLevelsInGameLoop);
    v.Field("HardModeEveryNlevels", HardModeEveryNlevels);
    v.Field("PlayerMovmentSpeed", PlayerMovmentSpeed);
    v.Field("DefaultTimeSpawn", DefaultTimeSpawn);
    v.Field("MultiplyPerBallSpawners", MultiplyPerBallSpawners);
    v.Field("AddPlayerTeamBallSpeedPerSeconds", AddPlayerTeamBallSpeedPerSeconds);
    v.Field("PlayerTeamBallSpeedPerAdding", PlayerTeamBallSpeedPerAdding);
    v.Field("AddPlayerTeamMoveForBallChansePerSeconds", AddPlayerTeamMoveForBallChansePerSeconds);
    v.Field("PlayerTeamMoveForBallChansePercentAdding", PlayerTeamMoveForBallChansePercentAdding);
    v.Field("AIUnits", AIUnits);
    v.Field("TeamColors", TeamColors);
    v.Field("DelayBeforeChangePlayerCharacter", DelayBeforeChangePlayerCharacter);
    v.Field("MinWinRewardMoney", MinWinRewardMoney);
    v.Field("MaxWinRewardMoney", MaxWinRewardMoney);
    v.Field("MinLoseRewardMoney", MinLoseRewardMoney);
    v.Field("MaxLoseRewardMoney", MaxLoseRewardMoney);
    v.Field("StandartAIAccuracyPercent", StandartAIAccuracyPercent);
    v.Field("HardModeAIAccuracyPercent", HardModeAIAccuracyPercent);
    v.Field("ChanceMovingToFreeBall", ChanceMovingToFreeBall);
    v.Field("BigBallSpeedData", BigBallSpeedData);
    v.Field("StandartBallSpeedData", StandartBallSpeedData);
}

// The throwing state uses 100 minus the match's accuracy as the weight of a miss, so an accuracy
// of 120 there would produce a weight of -20.
void GameConfig::OnLoaded() {
    ClampPercent(Path(), "StandartAIAccuracyPercent", StandartAIAccuracyPercent);
    ClampPercent(Path(), "HardModeAIAccuracyPercent", HardModeAIAccuracyPercent);
}

PLATFORM_REGISTER_ASSET(GameConfig)

}  // namespace Arena
