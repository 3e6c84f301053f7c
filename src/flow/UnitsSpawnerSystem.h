#pragma once
// UnitsSpawnerSystem: puts every team on the level when the match loads.
// The player moves to a random point of the first spawn area of its team;
// every other point of every area, in SpawnAreas order, gets a computer
// character drawn at random from GameConfig.AIUnits. Every character is
// registered in GameData.UnitBases (the player first) and in the team list
// GameData.UnitsInTeam[TeamID].
//
// Content errors (no spawn area or point for the player's team, no
// character templates while points remain) stop the loading through
// LevelLoadingSystem::StopLoading before any character is created.
#include <cstdint>

#include "framework/bootstrap/GameSystem.h"

namespace Arena {

class UnitBase;

class UnitsSpawnerSystem : public Vantor::GameSystem {
public:
    void OnInit() override;
    // False when the level has no place for the player (reported).
    bool InitializePlayerPosition();
    // False when points remain but no template can fill them (reported).
    bool SpawningUnitsByAreas();
    void AddUnits(UnitBase& newUnit, std::int32_t teamId);

private:
    void Fail(const std::string& problem);
};

}  // namespace Arena
