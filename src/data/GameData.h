#pragma once
// GameData: the data of one match, shared by every game system. The
// bootstrap creates a fresh one at every scene start, so every match begins
// with empty team lists, RoundTime 0 and every flag cleared.
//
// The game types it refers to are only declared here; they live in the
// layers above, and the references read as none once their objects go.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Platform {
class Joystick;
class VirtualCamera;
class FieldVisitor;
}  // namespace Platform

namespace Arena {

class UnitBase;
class Level;
class BallSpawner;

class GameData : public Platform::Object {
public:
    // The on-screen joystick, taken from the game screen by player movement.
    Platform::Ref<Platform::Joystick> Joystick;
    // The character the player steers.
    Platform::Ref<UnitBase> Player;
    // The instantiated level.
    Platform::Ref<Arena::Level> Level;
    // Every character of the match.
    std::vector<Platform::Ref<UnitBase>> UnitBases;
    // Team number -> its characters; a conversion moves a character between lists.
    std::map<std::int32_t, std::vector<Platform::Ref<UnitBase>>> UnitsInTeam;
    // Every ball spawner of the scene.
    std::vector<Platform::Ref<BallSpawner>> BallSpawns;
    // The virtual camera that follows the player.
    Platform::Ref<Platform::VirtualCamera> PlayerCamera;
    // Throwing accuracy of computer characters this match, percent 0 to 100.
    float AIAccuracyPercent = 0.0f;
    // Seconds of battle so far.
    float RoundTime = 0.0f;
    // Computer characters act only while this is set (after the countdown).
    bool StartToBattle = false;
    bool PlayerWin = false;
    bool BattleCompleted = false;
    bool EnemyTeamWinner = false;
    bool HardMode = false;

    // The plain values, for the debug inspector (the references are shown
    // by the layers that know their types).
    void VisitFields(Platform::FieldVisitor& v);
};

}  // namespace Arena
