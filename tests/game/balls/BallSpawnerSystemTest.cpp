// Spawners: the level's spawners and their first balls, refills after the
// cool-down, planting where ordinary balls burst (the clearing, the floor
// ray, the cool-down arithmetic), the tutorial's forced ball and the
// ball-diving area.
#include "balls/DisableSpawnersArea.h"
#include "balls/SplatoonEffectHolder.h"
#include "game/balls/BallsFixture.h"
#include "platform/render/ParticleEffect.h"

namespace BallsTest {
namespace {

class BallSpawners : public BallsWorld {
protected:
    // Asks for a spawner of `team` where a ball bursts at `at`.
    void Burst(glm::vec3 at, std::int32_t team) {
        SceneObject& spot = scene.CreateObject("BurstSpot");
        spot.GetTransform().SetPosition(at);
        Platform::SignalHub::Get<AddNewSpawnBallPointSignal>()->Dispatch(&spot.GetTransform(),
                                                                         team);
        scene.DestroyNow(spot);
    }
    const std::vector<Platform::Ref<BallSpawner>>& Planted(std::int32_t team) {
        return spawners->SpawnersTeam().at(team);
    }
    // Frames until the spawner holds a ball, or -1.
    int FramesUntilBall(BallSpawner& s, int limit) {
        for (int i = 1; i <= limit; ++i) {
            scene.Frame(Frame60);
            if (s.HasBall()) return i;
        }
        return -1;
    }
};

TEST_F(BallSpawners, LevelSpawnersGetAColouredBallAtOnceAndAStartSplat) {
    BallSpawner& blue = Spawner(0, {3, 0, 0});
    BallSpawner& red = Spawner(1, {-3, 0, 2});
    Start();
    EnterLoading();
    ASSERT_EQ(game->BallSpawns.size(), 2u);
    EXPECT_EQ(game->BallSpawns[0].Get(), &blue);
    EXPECT_EQ(game->BallSpawns[1].Get(), &red);
    for (BallSpawner* s : {&blue, &red}) {
        ASSERT_TRUE(s->HasBall());
        BallBase& ball = *s->BallSlot;
        EXPECT_EQ(ball.TeamID(), s->TeamID());
        EXPECT_EQ(ball.MeshRenderer->GetMaterial().GetColor(Platform::Material::MainColor),
                  TeamColorOf(s->TeamID()));
        EXPECT_EQ(s->Pad->GetMaterial().GetColor(Platform::Material::MainColor),
                  TeamColorOf(s->TeamID()));
        // Resting on the spawner: half the ball's height (0.5) above it.
        glm::vec3 rest = s->GetTransform().Position() + glm::vec3(0, 0.25f, 0);
        EXPECT_LT(glm::distance(ball.GetTransform().Position(), rest), 1e-4f);
        EXPECT_EQ(ball.CurrentUnit.Get(), nullptr);
    }
    auto splats = scene.FindAll<SplatoonEffectHolder>();
    ASSERT_EQ(splats.size(), 2u);
    for (auto* splat : splats) {
        glm::vec3 p = splat->GetTransform().Position();
        BallSpawner* under = p.x > 0 ? &blue : &red;
        EXPECT_LT(glm::distance(p, under->GetTransform().Position() + glm::vec3(0, 1, 0)), 1e-4f);
        EXPECT_EQ(splat->MainEffect->GetStartColor(), TeamColorOf(under->TeamID()));
    }
    // The ball grows in from nothing.
    EXPECT_LT(blue.BallSlot->GetTransform().LocalScale().x, 0.1f);
    Frames(40);
    EXPECT_FLOAT_EQ(blue.BallSlot->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(BallSpawners, ATakenBallIsReplacedAfterTheCooldown) {
    BallSpawner& s = Spawner(0, {0, 0, 0}, 1.0f);
    Start();
    EnterLoading();
    BallBase* first = s.BallSlot.Get();
    ASSERT_NE(first, nullptr);
    s.BallSlot.Reset();  // taken
    int frames = FramesUntilBall(s, 200);
    EXPECT_GE(frames, 60) << "not before the cool-down";
    EXPECT_LE(frames, 62);
    EXPECT_NE(s.BallSlot.Get(), first)
        << "the first ball is still out: a second one comes from the pool";
}

TEST_F(BallSpawners, ABurstAmongEnemySpawnersWipesThemOutAndPlantsOnTheFloor) {
    BallSpawner& levelRed = Spawner(1, {0, 0, 0});
    BallSpawner& levelGreen = Spawner(2, {1.5f, 0, 0});
    BallSpawner& farRed = Spawner(1, {4, 0, 0});
    Start();
    EnterLoading();
    Platform::Ref<BallBase> redBall = levelRed.BallSlot;
    Platform::Ref<BallBase> greenBall = levelGreen.BallSlot;
    ASSERT_TRUE(redBall && greenBall);

    Burst({0.5f, 1.7f, 0.3f}, 0);
    EXPECT_TRUE(levelRed.Removed());
    EXPECT_TRUE(levelGreen.Removed());
    EXPECT_FALSE(farRed.Removed());
    ASSERT_EQ(Planted(0).size(), 1u);
    glm::vec3 at = Planted(0)[0]->GetTransform().Position();
    EXPECT_LT(glm::distance(at, glm::vec3(0.5f, 0, 0.3f)), 1e-3f) << "on the floor below the burst";
    Frames(1);
    EXPECT_FALSE(redBall) << "the lying balls go with their spawners";
    EXPECT_FALSE(greenBall);
    // The level's spawners stay listed for the computer characters and read
    // as empty from now on.
    ASSERT_EQ(game->BallSpawns.size(), 3u);
    ASSERT_TRUE(game->BallSpawns[0]);
    EXPECT_FALSE(game->BallSpawns[0]->HasBall());
    EXPECT_FALSE(game->BallSpawns[0]->BallSlot);
    EXPECT_FALSE(levelRed.GetSceneObject().ActiveInHierarchy());
    Frames(300);
    EXPECT_FALSE(levelRed.HasBall()) << "a removed spawner never gets a ball again";
}

TEST_F(BallSpawners, TheLevelLoadFillsThePoolSoThatPlantingBuildsNothing) {
    spawners->PooledSpawners = 2;
    spawners->PooledBalls = 3;
    spawners->PooledBallsPerSpawner = 2;
    spawners->PooledSplashes = 4;
    Spawner(1, {0, 0, 0});
    Start();
    EnterLoading();
    auto& pool = scene.GetService<Platform::ObjectPool>();
    EXPECT_EQ(pool.CountInactive(*spawnerTemplate), 2u);
    // The level spawner's ball came out of the pool: two for the level
    // spawner (one lying while the last flies) and three for the planted
    // spawners, of the same kind, less the one it lays.
    EXPECT_EQ(pool.CountInactive(*standartBall), 4u);
    EXPECT_EQ(pool.CountInactive(*splat), 4u);

    Burst({6, 1, 6}, 0);
    ASSERT_EQ(Planted(0).size(), 1u);
    BallSpawner& planted = *Planted(0)[0];
    EXPECT_TRUE(pool.IsSpawned(planted.GetSceneObject())) << "taken from the pool";
    EXPECT_EQ(pool.CountInactive(*spawnerTemplate), 1u);
    EXPECT_LT(glm::distance(planted.GetTransform().Position(), glm::vec3(6, 0, 6)), 1e-3f);
    EXPECT_EQ(planted.TeamID(), 0);
    ASSERT_GT(FramesUntilBall(planted, 400), 0) << "it lays balls like a freshly built one";
    EXPECT_EQ(planted.BallSlot->TeamID(), 0);
    EXPECT_EQ(pool.CountInactive(*standartBall), 3u);

    // Past what was prepared, planting still works: the pool builds more.
    Burst({-6, 1, 6}, 0);
    Burst({6, 1, -6}, 0);
    EXPECT_EQ(Planted(0).size(), 3u);
    EXPECT_EQ(pool.CountInactive(*spawnerTemplate), 0u);
}

TEST_F(BallSpawners, ABurstNearAnOwnSpawnerPlantsNothingButStillWipesOutEnemies) {
    BallSpawner& own = Spawner(0, {0, 0, 0});
    BallSpawner& enemy = Spawner(1, {-1.5f, 0, 0});
    Start();
    EnterLoading();
    Burst({-0.2f, 1, 0}, 0);
    EXPECT_TRUE(enemy.Removed());
    EXPECT_FALSE(own.Removed());
    EXPECT_TRUE(own.HasBall());
    EXPECT_TRUE(Planted(0).empty());
    EXPECT_EQ(Count<BallSpawner>(), 1u);
}

TEST_F(BallSpawners, WithNoFloorBelowTheSpawnerStandsOneUnitAboveTheBurst) {
    Start();
    EnterLoading();
    Burst({100, 5, 100}, 3);  // beyond the floor's edge
    ASSERT_EQ(Planted(3).size(), 1u);
    EXPECT_LT(glm::distance(Planted(3)[0]->GetTransform().Position(), glm::vec3(100, 6, 100)),
              1e-4f);
}

TEST_F(BallSpawners, PlantedCooldownsGrowWithTheTeamsSpawnersButARunningWaitKeepsItsLength) {
    Start();
    EnterLoading();
    const float d = config.DefaultTimeSpawn, m = config.MultiplyPerBallSpawners;
    Burst({0, 1, 0}, 1);
    BallSpawner& first = *Planted(1)[0];
    EXPECT_FLOAT_EQ(first.ColdownSpawn, d + m * 1);
    Frames(30);
    Burst({10, 1, 0}, 1);
    Burst({-10, 1, 0}, 0);
    for (auto& s : Planted(1)) EXPECT_FLOAT_EQ(s->ColdownSpawn, d + m * 2);
    EXPECT_FLOAT_EQ(Planted(0)[0]->ColdownSpawn, d + m * 1) << "each team counts its own";

    // The first spawner started waiting d + m before the second was planted.
    int frames = 30 + FramesUntilBall(first, 400);
    EXPECT_NEAR(frames, static_cast<int>((d + m) * 60), 2);

    // Removing a spawner recomputes nothing; the next planting does. A
    // team-2 burst next to its own spawner wipes out team 1's second spawner
    // and plants nothing.
    Burst({14, 1, 0}, 2);
    EXPECT_FLOAT_EQ(first.ColdownSpawn, d + m * 2);
    Burst({12, 1, 0}, 2);
    EXPECT_EQ(Planted(1).size(), 1u);
    EXPECT_EQ(Planted(2).size(), 1u);
    EXPECT_FLOAT_EQ(first.ColdownSpawn, d + m * 2);
    Burst({-20, 1, 0}, 0);
    EXPECT_FLOAT_EQ(first.ColdownSpawn, d + m * 1);
}

TEST_F(BallSpawners, ATeamBeyondTheFourFirstKeysPlantsLikeTheOthers) {
    config.TeamColors.push_back(TeamColor({0.6f, 0.2f, 0.9f, 1}, 5));
    Start();
    EnterLoading();
    Burst({0, 1, 0}, 5);
    ASSERT_EQ(spawners->SpawnersTeam().count(5), 1u);
    ASSERT_EQ(Planted(5).size(), 1u);
    EXPECT_FLOAT_EQ(Planted(5)[0]->ColdownSpawn,
                    config.DefaultTimeSpawn + config.MultiplyPerBallSpawners);
    EXPECT_GT(FramesUntilBall(*Planted(5)[0], 400), 0);
    EXPECT_EQ(Planted(5)[0]->BallSlot->TeamID(), 5);
}

TEST_F(BallSpawners, WithoutColoringBallSpawnerBurstsPlantNothingAndBallsKeepTheirTeam) {
    spawners->coloringBallSpawner = false;
    // A pooled ball last used by team 2, green.
    auto& pool = scene.GetService<Platform::ObjectPool>();
    SceneObject& used = pool.Spawn(*standartBall, {0, 5, 0}, glm::quat(1, 0, 0, 0));
    BallBase& ball = *used.GetComponent<BallBase>();
    ball.SetTeamID(2);
    ball.MeshRenderer->GetMaterial().SetColor(Platform::Material::MainColor, Green);
    pool.Despawn(used);
    BallSpawner& red = Spawner(1, {0, 0, 0});
    Start();
    EnterLoading();
    ASSERT_EQ(red.BallSlot.Get(), &ball);
    EXPECT_EQ(ball.TeamID(), 2);
    EXPECT_EQ(ball.MeshRenderer->GetMaterial().GetColor(Platform::Material::MainColor), Green);
    Burst({5, 1, 5}, 1);
    for (auto& [team, list] : spawners->SpawnersTeam()) EXPECT_TRUE(list.empty()) << team;
    EXPECT_EQ(Count<BallSpawner>(), 1u);
}

TEST_F(BallSpawners, AForcedBallComesAtOnceAndReplacesALyingOne) {
    BallSpawner& s = Spawner(0, {0, 0, 0}, 1.0f);
    Start();
    EnterLoading();
    Frames(40);  // grown in
    spawners->ForceCreatingBall(s);
    ASSERT_TRUE(s.HasBall());
    EXPECT_EQ(Count<BallBase>(), 1u)
        << "the ball it replaced went back to the pool, none is left behind";
    EXPECT_LT(s.BallSlot->GetTransform().LocalScale().x, 0.1f) << "a new ball, growing in";

    // Forced while the cool-down runs: the end of the cool-down lays no
    // second ball on top of it.
    s.BallSlot.Reset();  // taken (the taken ball stays out)
    Frames(10);
    spawners->ForceCreatingBall(s);
    BallBase* forced = s.BallSlot.Get();
    Frames(80);
    EXPECT_EQ(s.BallSlot.Get(), forced);
    EXPECT_EQ(Count<BallBase>(), 2u);
}

TEST_F(BallSpawners, AThrownBallThatFliesIntoAnEnemySpawnerReplacesIt) {
    BallSpawner& enemy = Spawner(1, {0, 0, 4});
    Start();
    EnterLoading();
    enemy.BallSlot.Reset();  // taken: nothing lies in the ball's way but the spawner
    BallBase& ball = Throw(*standartBall, 0, nullptr, {0, 0.6f, 0}, {0, 0, 1});
    ASSERT_GT(FramesUntilBurst(ball, 60), 0);
    EXPECT_TRUE(enemy.Removed());
    ASSERT_EQ(Planted(0).size(), 1u);
    EXPECT_LT(glm::distance(Planted(0)[0]->GetTransform().Position(), glm::vec3(0, 0, 4)), 1.0f);
}

TEST_F(BallSpawners, AFreeBallDivesInADivingAreaAndACarriedOneDoesNot) {
    UnitBase& carrier = Character("Carrier", 0, {6, 0, 0});
    // Raised well above the floor, so the ball finishes its turn in the air.
    scene.Instantiate(*divingArea, {0, 20, 3}, glm::quat(1, 0, 0, 0));
    scene.Instantiate(*divingArea, {6, 0, 0}, glm::quat(1, 0, 0, 0));
    Start();
    auto& pool = scene.GetService<Platform::ObjectPool>();
    BallBase& carried =
        *pool.Spawn(*standartBall, {6, 1, 0}, glm::quat(1, 0, 0, 0)).GetComponent<BallBase>();
    carried.GetTransform().SetParent(carrier.BallPositionInHeand.Get());
    carried.GetTransform().SetLocalPosition({0, 0, 0});

    BallBase& ball = Throw(*standartBall, 0, nullptr, {0, 22, -1}, {0, 0, 1});
    int frames = 0;
    while (ball.IsFlying() && frames < 60) {
        scene.Frame(Frame60);
        ++frames;
        if (glm::dot(ball.GetTransform().Forward(), glm::vec3(0, -1, 0)) > 0.999f) break;
    }
    EXPECT_LE(frames, 5 + 18) << "nose-down within 0.3 s of entering the area";
    EXPECT_GT(glm::dot(ball.GetTransform().Forward(), glm::vec3(0, -1, 0)), 0.999f);
    FramesUntilBurst(ball, 200);
    ASSERT_EQ(spawnRequests.size(), 1u);
    EXPECT_LT(spawnRequests[0].y, 0.5f) << "it dived to the floor";
    EXPECT_LT(spawnRequests[0].z, 5.0f) << "below the area, short of where it flew";
    EXPECT_GT(glm::dot(carried.GetTransform().Forward(), glm::vec3(0, 0, 1)), 0.999f);
}

}  // namespace
}  // namespace BallsTest
