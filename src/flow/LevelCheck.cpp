/*
 * Checks level templates by building each one in a scene of its own and collecting problems as
 * text. CheckLevels gathers the paths, loop levels first, and reads the player's team once;
 * CheckLevel then places a template, builds its navigation mesh and tests spawn areas, spawn
 * points and ball spawners against the mesh and the game configuration. A problem in one level
 * does not keep the next from being checked, and most tests carry on after a failure so that one
 * run lists as much as possible.
 */
#include "flow/LevelCheck.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "balls/BallSpawner.h"
#include "data/GameConfig.h"
#include "flow/Level.h"
#include "flow/LevelLoadingSystem.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {
namespace {

// A point counts as on the mesh when the mesh is straight below or above it.
constexpr float OnMeshTolerance = 0.3f;
constexpr std::string_view PlayerTemplate = "Templates/PlayerCharacter";

// The player's team, as set on the player's character template.
std::int32_t PlayerTeam() {
    // The first UnitBase component decides. A template that cannot be loaded, a missing component
    // or a missing TeamID all give team 0, so the level checks can still run.
    try {
        const nlohmann::json& root = Platform::Resources::RequireTemplate(PlayerTemplate).Json();
        for (const auto& component : root.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "UnitBase") return component.value("TeamID", 0);
    } catch (const Platform::AssetError&) {
        // The asset check reports the template itself.
    }
    return 0;
}

bool OnMesh(const Platform::Navigation& navigation, glm::vec3 point) {
    Platform::NavMeshHit hit;
    // The search may find mesh up to 2 units away, but only the sideways distance is judged. A
    // point 1.5 above the floor passes with an offset of 0; one whose nearest mesh is 0.4 to the
    // side fails.
    if (!navigation.SamplePosition(point, 2.0f, hit)) return false;
    glm::vec2 offset(hit.position.x - point.x, hit.position.z - point.z);
    return glm::length(offset) <= OnMeshTolerance;
}

void CheckLevel(const std::string& path, const GameConfig& config, std::int32_t playerTeam,
                std::vector<std::string>& problems) {
    // Puts the level in front of each text, as in "levels: [Levels/Level 3] ...".
    auto problem = [&](const std::string& text) {
        problems.push_back("levels: [" + path + "] " + text);
    };
    Platform::Template* source = nullptr;
    try {
        source = &Platform::Resources::RequireTemplate(path);
    } catch (const Platform::AssetError&) {
        problem("the level template is missing or cannot be loaded");
        return;
    }
    // The scene is local to this call, so nothing placed for one level remains for the next.
    Platform::Scene scratch("check " + path);
    Platform::SceneObject& placed = scratch.Instantiate(*source);
    Level* level = placed.GetComponent<Level>();
    if (!level) {
        problem("the root object has no Level component");
        return;
    }
    auto& navigation = scratch.GetService<Platform::Navigation>();
    // Built after the template is placed, since the mesh comes from its objects. Without a mesh
    // the point tests below are skipped; otherwise every point would repeat the same problem.
    const bool hasMesh = navigation.Build();
    if (!hasMesh)
        problem("no navigation mesh: nothing walkable under Geometry (NavMeshSource kind 0)");

    auto hasColour = [&](std::int32_t team) { return config.FindTeamColor(team).has_value(); };
    // A set, so a team used by several areas and spawners is reported once, in order of team
    // number.
    std::set<std::int32_t> uncoloured;
    bool playerArea = false, playerPoint = false;
    std::size_t points = 0;
    for (std::size_t i = 0; i < level->SpawnAreas.size(); ++i) {
        UnitSpawnArea* area = level->SpawnAreas[i].Get();
        if (!area) {
            problem(fmt::format("Level.SpawnAreas[{}] is not set", i));
            continue;
        }
        if (!hasColour(area->TeamID)) uncoloured.insert(area->TeamID);
        // Only the first area of the player's team counts, because that is where the player
        // stands; a later area with points does not make up for an empty first one.
        if (area->TeamID == playerTeam && !playerArea) {
            playerArea = true;
            playerPoint = !area->SpawnPoints.empty();
        }
        for (const auto& point : area->SpawnPoints) {
            if (!point) continue;
            ++points;
            if (hasMesh && !OnMesh(navigation, point->Position()))
                problem(fmt::format("spawn point {} of team {} is off the navigation mesh",
                                    point->GetSceneObject().Path(), area->TeamID));
        }
    }
    if (!playerArea)
        problem(fmt::format("no spawn area of the player's team {}", playerTeam));
    else if (!playerPoint)
        problem(fmt::format("the first spawn area of the player's team {} has no spawn point",
                            playerTeam));
    // One point can be the player's own, so character templates are needed only from the second
    // point on.
    if (points > 1 && config.AIUnits.empty())
        problem("GameConfig.AIUnits is empty: nobody can fill the spawn points");

    for (BallSpawner* spawner : scratch.FindAll<BallSpawner>()) {
        if (!hasColour(spawner->TeamID())) uncoloured.insert(spawner->TeamID());
        if (hasMesh && !OnMesh(navigation, spawner->GetTransform().Position()))
            problem(fmt::format("ball spawner {} of team {} is off the navigation mesh",
                                spawner->GetSceneObject().Path(), spawner->TeamID()));
    }
    for (std::int32_t team : uncoloured)
        problem(fmt::format("team {} has no colour in GameConfig.TeamColors", team));
}

}  // namespace

LevelCheckResult CheckLevels() {
    namespace fs = std::filesystem;
    LevelCheckResult result;
    // The loop length and the team colours come from here, so without it the result has one
    // problem and zero levels checked.
    auto* config = Platform::Resources::Load<GameConfig>("Config/GameConfig");
    if (!config) {
        result.problems.push_back(
            "levels: Config/GameConfig cannot be loaded; the levels are not checked");
        return result;
    }
    std::vector<std::string> paths;
    // Loop levels are listed by number without looking at the disk, so that a missing one is
    // reported by CheckLevel.
    for (std::int32_t number = 1; number <= config->CountLevelsInGameLoop; ++number)
        paths.push_back(LevelLoadingSystem::LevelPath(number));
    // Levels outside the loop (the tutorial's) are checked too.
    const fs::path folder = Platform::Resources::Root() / "Levels";
    std::vector<std::string> others;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                std::string path = "Levels/" + entry.path().stem().string();
                if (std::find(paths.begin(), paths.end(), path) == paths.end())
                    others.push_back(path);
            }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(others.begin(), others.end());
    paths.insert(paths.end(), others.begin(), others.end());

    const std::int32_t playerTeam = PlayerTeam();
    for (const std::string& path : paths) {
        ++result.levelsChecked;
        CheckLevel(path, *config, playerTeam, result.problems);
    }
    return result;
}

}  // namespace Arena
