/*
 * Fills the placed level in two passes that use up the same SpawnPoints lists.
 * InitializePlayerPosition takes one point for the player, then SpawningUnitsByAreas gives the
 * rest to computer characters; this order guarantees the player a point and the first place in
 * game->UnitBases. Both passes register characters through AddUnits and, on a problem, call Fail
 * and return false, which ends OnInit before the AI accuracy is chosen.
 */
#include "flow/UnitsSpawnerSystem.h"

#include <string>

#include "characters/UnitBase.h"
#include "flow/Level.h"
#include "flow/LevelLoadingSystem.h"
#include "framework/tools/CollectionExtensions.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(UnitsSpawnerSystem)

namespace {

using Vantor::Extensions::CollectionExtensions;

// Drops points whose object is gone, so a random pick never lands on none.
void DropMissingPoints(UnitSpawnArea& area) {
    std::erase_if(area.SpawnPoints, [](const Platform::Ref<Platform::Transform>& p) { return !p; });
}

// A uniformly random point of the area, taken out of its list.
Platform::Transform* TakeRandomPoint(UnitSpawnArea& area) {
    // The list must not be empty, which both callers check first. GetRandom reports the chosen
    // position through index, and the raw pointer is read before erase removes the reference it
    // came from.
    int index = 0;
    Platform::Transform* point =
        CollectionExtensions::GetRandom(area.SpawnPoints, index, 0, 0).Get();
    area.SpawnPoints.erase(area.SpawnPoints.begin() + index);
    return point;
}

}  // namespace

// Only reports the problem; the caller has to return by itself. Without a level loading system the
// message goes to the log.
void UnitsSpawnerSystem::Fail(const std::string& problem) {
    if (LevelLoadingSystem* loading = LevelLoadingSystem::Find())
        loading->StopLoading(problem);
    else
        Platform::Log::Error("flow", "cannot start the match: {}", problem);
}

void UnitsSpawnerSystem::OnInit() {
    LevelLoadingSystem* loading = LevelLoadingSystem::Find();
    // A loading that has already failed is left as it is: nobody is placed and no second problem
    // is reported.
    if (loading && loading->LoadingFailed()) return;
    if (!game->Level || !game->Player) {
        Fail(!game->Level ? "no level was placed" : "no player character was found");
        return;
    }
    if (!InitializePlayerPosition()) return;
    if (!SpawningUnitsByAreas()) return;
    game->AIAccuracyPercent =
        game->HardMode ? config->HardModeAIAccuracyPercent : config->StandartAIAccuracyPercent;
}

bool UnitsSpawnerSystem::InitializePlayerPosition() {
    UnitBase& unit = *game->Player;
    const std::int32_t teamId = unit.TeamID();
    // The first area of the team decides, and later ones are not tried. If the team has two areas
    // and the first has no points, the match does not start, even when the second has five.
    UnitSpawnArea* area = nullptr;
    for (const auto& candidate : game->Level->SpawnAreas)
        if (candidate && candidate->TeamID == teamId) {
            area = candidate.Get();
            break;
        }
    if (!area) {
        Fail("no spawn area of the player's team " + std::to_string(teamId));
        return false;
    }
    DropMissingPoints(*area);
    if (area->SpawnPoints.empty()) {
        Fail("the first spawn area of the player's team " + std::to_string(teamId) + " (" +
             area->GetSceneObject().Name() + ") has no spawn point");
        return false;
    }
    // Checked before the player moves, so a level that cannot be filled
    // stops with nobody placed.
    if (config->AIUnits.empty()) {
        std::size_t remaining = 0;
        for (const auto& a : game->Level->SpawnAreas)
            if (a) remaining += a->SpawnPoints.size();
        // One of the counted points goes to the player, so a count of 1 needs no template, while a
        // count of 4 is reported as 3 points waiting.
        if (remaining > 1) {
            Fail("GameConfig.AIUnits is empty while " + std::to_string(remaining - 1) +
                 " spawn points wait for computer characters");
            return false;
        }
    }

    Platform::Transform* point = TakeRandomPoint(*area);
    Platform::NavMeshAgent* agent = unit.NavMeshAgent.Get();
    // The agent is off while the position is written, so the jump is not made under its control.
    // Only the position is taken from the point; the player keeps its rotation, whereas spawned
    // characters get the point's rotation too.
    if (agent) agent->SetEnabled(false);
    unit.GetTransform().SetPosition(point->Position());
    if (agent) agent->SetEnabled(true);
    AddUnits(unit, teamId);
    return true;
}

bool UnitsSpawnerSystem::SpawningUnitsByAreas() {
    for (const auto& areaRef : game->Level->SpawnAreas) {
        UnitSpawnArea* area = areaRef.Get();
        if (!area) continue;
        DropMissingPoints(*area);
        // Each turn takes one point out of the list, so an area with three points yields three
        // characters and the loop ends.
        while (!area->SpawnPoints.empty()) {
            if (config->AIUnits.empty()) {
                Fail("GameConfig.AIUnits is empty while spawn points wait for computer characters");
                return false;
            }
            Platform::Transform* point = TakeRandomPoint(*area);
            Platform::Template* source = CollectionExtensions::GetRandom(config->AIUnits);
            UnitBase* unit = nullptr;
            // An empty entry and a template without a UnitBase on its root both leave unit null
            // and share the report below. In the second case the new object is destroyed first, so
            // it does not stay in the scene.
            if (source) {
                Platform::SceneObject& spawned =
                    GetScene().Instantiate(*source, point->Position(), point->Rotation());
                unit = spawned.GetComponent<UnitBase>();
                if (!unit) GetScene().Destroy(spawned);
            }
            if (!unit) {
                Fail(
                    "an entry of GameConfig.AIUnits is not a character template (its root has no "
                    "UnitBase)");
                return false;
            }
            AddUnits(*unit, area->TeamID);
        }
    }
    return true;
}

// Call this once per character: duplicates are not looked for, and a second call would count the
// character twice in its team. The index operator creates the team's list when its first member
// arrives.
void UnitsSpawnerSystem::AddUnits(UnitBase& newUnit, std::int32_t teamId) {
    newUnit.SetTeamID(teamId);
    Platform::Ref<UnitBase> ref(&newUnit);
    game->UnitBases.push_back(ref);
    game->UnitsInTeam[teamId].push_back(ref);
}

}  // namespace Arena
