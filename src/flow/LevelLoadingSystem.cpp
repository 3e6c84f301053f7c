/*
 * Chooses the level for the match, places it in the scene and builds its navigation mesh, all
 * during initialisation. A completed tutorial leads to the loop level picked by the player's
 * progress, otherwise the scene's Tutorial component supplies the template; both paths end in
 * PlaceLevel. Every failure goes through StopLoading, which logs it, restores the progress saved
 * at the start and shows a message if there is a loading screen.
 */
#include "flow/LevelLoadingSystem.h"

#include <cstdlib>
#include <filesystem>

#include "flow/Level.h"
#include "flow/LoadingUIScreen.h"
#include "flow/Tutorial.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/ui/UIManager.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(LevelLoadingSystem)

std::string LevelLoadingSystem::LevelPath(std::int32_t levelNumber) {
    return "Levels/Level " + std::to_string(levelNumber);
}

// Only the end of the loop is special: with 5 levels, index 4 stays 4 and index 5 becomes 0. An
// index far past the end, such as after the loop was shortened, also restarts at 0.
std::int32_t LevelLoadingSystem::WrapLevelIndex(std::int32_t levelIndex,
                                                std::int32_t countLevelsInGameLoop) {
    // A negative index can only come from a damaged or hand-edited record;
    // it starts the loop again instead of asking for "Level 0".
    return levelIndex >= countLevelsInGameLoop || levelIndex < 0 ? 0 : levelIndex;
}

bool LevelLoadingSystem::IsHardLevel(std::int32_t levelNumber, std::int32_t hardModeEveryNlevels) {
    // Zero turns hard levels off and must return before the remainder below divides by it. A
    // period of 3 makes levels 3, 6 and 9 hard, and -3 does the same.
    if (hardModeEveryNlevels == 0) return false;
    // In 64 bits: the magnitude of INT32_MIN does not fit 32.
    const std::int64_t period = std::llabs(static_cast<std::int64_t>(hardModeEveryNlevels));
    return levelNumber % period == 0;
}

LevelLoadingSystem* LevelLoadingSystem::Find() {
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    return bootstrap ? bootstrap->TryGetSystem<LevelLoadingSystem>() : nullptr;
}

void LevelLoadingSystem::OnInit() {
    Loading();
}

void LevelLoadingSystem::Loading() {
    // Saved before either path runs, because the loop path changes these fields before PlaceLevel,
    // which can still fail.
    before = {player->LevelIndex, player->LastGameIsWin, player->FirstLevelsCicle};
    if (player->TutorialCompleted)
        LoadLoopLevel();
    else
        LoadTutorialLevel();
}

void LevelLoadingSystem::LoadLoopLevel() {
    // The template is found before anything changes, so a missing level
    // leaves the progress as it was.
    const std::int32_t levelIndex =
        WrapLevelIndex(player->LevelIndex, config->CountLevelsInGameLoop);
    // The index counts from 0 and the template names from 1: index 2 loads "Levels/Level 3".
    const std::int32_t levelNumber = levelIndex + 1;
    levelName = LevelPath(levelNumber);
    Platform::Template* level = nullptr;
    const std::filesystem::path file = Platform::Resources::FileOf(levelName);
    if (!std::filesystem::exists(file)) {
        StopLoading("no level template at " + file.string() + " (the loop has " +
                    std::to_string(config->CountLevelsInGameLoop) + " levels)");
        return;
    }
    // A file that exists can still fail to load, which arrives here as an exception rather than a
    // null.
    try {
        level = &Platform::Resources::RequireTemplate(levelName);
    } catch (const Platform::AssetError& error) {
        // One error for the stop, with the file's own problems in it.
        std::string problems;
        for (const auto& p : error.Problems()) problems += (problems.empty() ? "" : "; ") + p;
        StopLoading("the level template cannot be loaded: " + problems);
        return;
    }

    if (player->LastGameIsWin) player->LastGameIsWin = false;
    // Stores the wrapped index, so a player past the end of the loop continues from the first
    // level.
    player->LevelIndex = levelIndex;
    if (IsHardLevel(levelNumber, config->HardModeEveryNlevels)) game->HardMode = true;
    // Index 2 is the third level. Once set, the flag survives the return to index 0.
    if (player->LevelIndex >= 2 && !player->FirstLevelsCicle) player->FirstLevelsCicle = true;
    // The flag is passed on when it is off too, so the speed data does not keep a hard mode set
    // earlier.
    if (config->BigBallSpeedData) config->BigBallSpeedData->SetHardMode(game->HardMode);
    if (config->StandartBallSpeedData) config->StandartBallSpeedData->SetHardMode(game->HardMode);

    Platform::Log::Info("flow", "level: {} (hard: {})", levelName, game->HardMode ? "yes" : "no");
    PlaceLevel(*level);
}

void LevelLoadingSystem::LoadTutorialLevel() {
    levelName = "the tutorial level";
    Tutorial* tutorial = GetScene().FindFirst<Tutorial>();
    if (!tutorial) {
        StopLoading("the scene has no active Tutorial component to give the tutorial level");
        return;
    }
    if (!tutorial->Level) {
        StopLoading("Tutorial.Level is not set in the scene");
        return;
    }
    levelName = tutorial->Level->File();
    // Drops the five characters of ".json", so the name has the same form as a loop level's path.
    if (levelName.ends_with(".json")) levelName.resize(levelName.size() - 5);
    Platform::Log::Info("flow", "level: {} (tutorial, hard: no)", levelName);
    PlaceLevel(*tutorial->Level);
}

bool LevelLoadingSystem::PlaceLevel(const Platform::Template& source) {
    Platform::SceneObject& placed = GetScene().Instantiate(source);
    Level* level = placed.GetComponent<Level>();
    // The component must be on the root object itself; one on a child is not found here and stops
    // the loading.
    if (!level) {
        StopLoading("the root object of the template has no Level component");
        GetScene().Destroy(placed);
        return false;
    }
    game->Level = Platform::Ref<Level>(level);
    // The mesh is built from objects in the scene, so the level has to be placed first.
    if (!GetScene().GetService<Platform::Navigation>().Build()) {
        StopLoading("nothing walkable came out of its NavMeshSource objects");
        return false;
    }
    return true;
}

void LevelLoadingSystem::StopLoading(const std::string& problem) {
    // Only the first problem is logged and shown; later calls change nothing.
    if (failed) return;
    failed = true;
    Platform::Log::Error("flow", "[{}] cannot start the match: {}", levelName, problem);
    player->LevelIndex = before.LevelIndex;
    player->LastGameIsWin = before.LastGameIsWin;
    player->FirstLevelsCicle = before.FirstLevelsCicle;
    try {
        Vantor::UIManager::GetUIScreen<LoadingUIScreen>().ShowMessage(
            "This level could not be loaded.\n" + levelName + ": " + problem);
    } catch (const std::out_of_range&) {
        // A scene without a loading screen has only the log line.
    }
}

}  // namespace Arena
