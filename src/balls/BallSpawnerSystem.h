#pragma once
// BallSpawnerSystem: lays the balls on the spawners and plants the spawners
// that bursting ordinary balls ask for.
//
// OnInit (in the Loading state, after the level is placed and after the
// colouring system subscribed): the level's active spawners go into
// GameData.BallSpawns, each gets its first ball at once and a start splat of
// its ball's colour, and a refill routine (SpawningTamer) per spawner.
//
// A planted spawner (AddSpawnPoint) first wipes out every spawner of another
// team within SpawnerClearRadius of the burst, together with its lying ball;
// if a spawner of the bursting team is among them nothing is planted.
// Otherwise the new spawner stands on the floor below the burst, starts
// empty, and every planted spawner's cool-down is recomputed as
// DefaultTimeSpawn + MultiplyPerBallSpawners x (its team's planted count).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "framework/bootstrap/GameSystem.h"
#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"

namespace Platform {
class Collider;
class Template;
class Transform;
}  // namespace Platform

namespace Arena {

class BallSpawner;
class BallBase;
class ColoringSignal;

class BallSpawnerSystem : public Vantor::GameSystem {
public:
    // World units around a burst in which other teams' spawners are wiped
    // out and an own spawner prevents planting.
    static constexpr float SpawnerClearRadius = 2.0f;
    // How far below the burst (from 1 unit above it) the floor is looked for.
    static constexpr float FloorRayLength = 100.0f;
    // Height of a level spawner's start splat above the spawner.
    static constexpr float StartSplatHeight = 1.0f;

    BallSpawnerSystem();
    ~BallSpawnerSystem() override;

    // Template of the spawners planted during the match.
    Platform::Template* ballSpawner = nullptr;
    // Paint-splat template of the level spawners' start splats.
    Platform::Template* SplatoonEffectHolderStandart = nullptr;
    // When false, laid balls keep their previous team and colour and bursts
    // plant no spawners.
    bool coloringBallSpawner = true;
    // Built into the scene's pool, asleep, when the level loads, so that the
    // battle builds nothing while it is played: spawners to plant, balls of
    // the kind they lay (beside PooledBallsPerSpawner per level spawner of
    // each kind: a spawner lays its next ball while the last one flies), and
    // splashes for every ball kind's burst. Past these the pool builds more.
    std::int32_t PooledSpawners = 48;
    std::int32_t PooledBalls = 48;
    std::int32_t PooledBallsPerSpawner = 4;
    std::int32_t PooledSplashes = 16;

    void OnInit() override;
    void VisitFields(Platform::FieldVisitor& v) override;
    void OnDestroy() override;

    // Lays a ball on the spawner now, whatever its slot holds (a ball still
    // lying there goes back to the pool first). Used by the tutorial.
    void ForceCreatingBall(BallSpawner& spawner);
    // The listener of AddNewSpawnBallPointSignal: `newPointForSpawn` is the
    // bursting ball, `teamID` its team.
    void AddSpawnPoint(Platform::Transform* newPointForSpawn, std::int32_t teamID);

    // Spawners planted during the match, by team (keys 0 to 3 from the start;
    // another team number gets its key when it first plants).
    const std::map<std::int32_t, std::vector<Platform::Ref<BallSpawner>>>& SpawnersTeam() const {
        return spawnersTeam;
    }

private:
    void PrewarmPool(const std::vector<BallSpawner*>& levelSpawners);
    void ReserveLists(std::size_t levelSpawners);
    void CreateBall(BallSpawner& spawner);
    Platform::Routine SpawningTamer(Platform::Ref<BallSpawner> spawner);
    void RemoveSpawner(BallSpawner& spawner);
    void RecomputeColdowns();
    void PaintPad(BallSpawner& spawner);

    std::map<std::int32_t, std::vector<Platform::Ref<BallSpawner>>> spawnersTeam;
    // Physics layer 0 alone, the floor, for the downward ray.
    std::uint32_t layer = 1;
    std::shared_ptr<ColoringSignal> coloringSignal;
    bool subscribed = false;
    // AddSpawnPoint's search lists, one set per depth of bursts started from
    // inside another (kept so a burst allocates nothing once they grew).
    struct NearLists {
        std::vector<Platform::Collider*> found;
        std::vector<Platform::Ref<BallSpawner>> near;
    };
    std::deque<NearLists> nearLists;  // a deque: a nested burst adding a set moves no other
    static constexpr std::size_t ReservedNearColliders = 64;
    // A tamer's routine frame is a few hundred bytes (within 512 in the
    // builds measured): the bucket its frames come from.
    static constexpr std::size_t TamerFrameRoom = 512;
    // What a burst's destroys reach at once: a few balls and spawners.
    static constexpr std::size_t ReservedDestroyObjects = 64;
    static constexpr std::size_t ReservedDestroyComponents = 256;
    std::size_t plantingDepth = 0;
};

}  // namespace Arena
