#pragma once
// LevelLoadingSystem: picks the level of this match and places it, when the
// Loading state is first entered.
//
// With the tutorial completed it plays the loop level "Levels/Level {L}"
// with L = LevelIndex + 1 after wrapping LevelIndex into the loop, decides
// hard mode (every HardModeEveryNlevels-th level number; 0 never, a
// negative period as its magnitude) and tells both ball speed assets. While
// the tutorial is not completed it places the Tutorial component's Level
// and touches nothing else. The navigation mesh is built right after the
// level is placed, so the spawning that follows finds it.
//
// Content errors stop the loading in an orderly way (StopLoading): one
// error names the level and what is missing, the loading screen tells the
// player, the progress keeps the values it had before this load, and the
// match does not leave Loading. The other Loading systems report their own
// content errors through StopLoading too and do nothing once it failed.
#include <cstdint>
#include <string>

#include "framework/bootstrap/GameSystem.h"

namespace Platform {
class Template;
}

namespace Arena {

class LevelLoadingSystem : public Vantor::GameSystem {
public:
    // "Levels/Level {0}" with the 1-based level number.
    static std::string LevelPath(std::int32_t levelNumber);
    // The wrapped LevelIndex: 0 when it is at or past the loop's length (so
    // always 0 for a loop of 0 or fewer levels) or negative.
    static std::int32_t WrapLevelIndex(std::int32_t levelIndex, std::int32_t countLevelsInGameLoop);
    // Whether level number `levelNumber` (1-based) is played hard.
    static bool IsHardLevel(std::int32_t levelNumber, std::int32_t hardModeEveryNlevels);

    void OnInit() override;
    void Loading();

    // What the match is played on, for messages: the level's path, or
    // "the tutorial level (<file>)".
    const std::string& LevelName() const { return levelName; }
    bool LoadingFailed() const { return failed; }
    // Logs `problem` for this level, restores the progress, shows the
    // message on the loading screen and marks the loading failed (once).
    void StopLoading(const std::string& problem);

    // The level loading of the scene's bootstrap, or none.
    static LevelLoadingSystem* Find();

private:
    void LoadLoopLevel();
    void LoadTutorialLevel();
    // Instantiates, stores GameData.Level, builds the navigation mesh.
    bool PlaceLevel(const Platform::Template& level);

    struct ProgressSnapshot {
        std::int32_t LevelIndex = 0;
        bool LastGameIsWin = false;
        bool FirstLevelsCicle = false;
    };
    ProgressSnapshot before;
    std::string levelName = "the level";
    bool failed = false;
};

}  // namespace Arena
