#pragma once
// The level checks of `arena check-assets`: every level of the loop
// ("Levels/Level 1" to CountLevelsInGameLoop) and every other level template
// under Levels/ is placed in a scratch scene with its navigation mesh, and
// each problem a match would stop on, or a player would trip over, is
// listed with the level's file:
//   - a loop level that does not exist;
//   - no spawn area of the player's team, or none with a spawn point;
//   - a team of a spawn area or a ball spawner without a colour in
//     GameConfig.TeamColors;
//   - a spawn point or ball spawner that is not on the navigation mesh;
//   - no character templates (GameConfig.AIUnits) for the spawn points.
#include <string>
#include <vector>

namespace Arena {

struct LevelCheckResult {
    int levelsChecked = 0;
    std::vector<std::string> problems;
};

LevelCheckResult CheckLevels();

}  // namespace Arena
