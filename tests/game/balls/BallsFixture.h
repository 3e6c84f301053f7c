/*
 * Builds a whole running game in memory for each test, so that balls, spawners and team colours
 * are exercised through the real bootstrap and signals. SetUp leaves the bootstrap waiting in
 * Menu. A test then places characters and spawners, calls Start, which runs the first frame and
 * fills the game data, and calls EnterLoading, which brings the systems to life. From there it
 * throws balls or steps frames, and compares the object state, the journal and the recorded spawn
 * positions. The signal hub and the speed data are shared beyond one test, so both are reset
 * around each.
 */
#pragma once
// A small arena for the ball tests: a floor and a wall on layer 0, the
// characters' templates, the ball and spawner templates, and a bootstrap
// whose Loading state holds the colouring and spawner systems. Every signal
// a ball or a spawner dispatches is written into one journal, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "balls/BallSpawnerSystem.h"
#include "balls/ColoringSystem.h"
#include "characters/UnitBase.h"
#include "data/AddNewSpawnBallPointSignal.h"
#include "data/BallSpeedData.h"
#include "data/ColoringSignal.h"
#include "data/GameConfig.h"
#include "data/SwapTeamSignal.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/GameStateComponent.h"
#include "framework/bootstrap/GameStateInstaller.h"
#include "framework/bootstrap/InjectionsInstaller.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/ui/UIManager.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "support/TestSupport.h"

namespace BallsTest {

using namespace Arena;
using Platform::SceneObject;
using Platform::Template;
using Platform::Transform;

inline constexpr float Frame60 = 1.0f / 60.0f;
inline const Platform::Color Blue{0.2f, 0.55f, 1.0f, 1.0f};
inline const Platform::Color Red{1.0f, 0.3f, 0.25f, 1.0f};
inline const Platform::Color Green{0.3f, 0.85f, 0.35f, 1.0f};

// Covers teams 0 to 2. Any other number falls through to Green, while SetUp gives team 3 a colour
// of its own.
inline Platform::Color TeamColorOf(std::int32_t team) {
    return team == 0 ? Blue : team == 1 ? Red : Green;
}

class BallsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The hub is reached through static calls and is not owned by the fixture, so it is
        // emptied before the listeners below are added.
        Platform::SignalHub::ForgetAll();
        // Preferences go to a file in this test's temporary directory, which keeps saved progress
        // from passing between tests.
        Platform::Preferences::Open(prefsDir.Path() / "prefs.json");
        config.TeamColors = {TeamColor(Blue, 0), TeamColor(Red, 1), TeamColor(Green, 2),
                             TeamColor({1.0f, 0.8f, 0.15f, 1.0f}, 3)};
        config.DefaultTimeSpawn = 3.0f;
        config.MultiplyPerBallSpawners = 0.5f;
        standartSpeed = Platform::Resources::Load<BallSpeedData>("Config/StandartBallSpeedData");
        bigSpeed = Platform::Resources::Load<BallSpeedData>("Config/BigBallSpeedData");
        ASSERT_TRUE(standartSpeed && bigSpeed);
        // Hard mode is switched off here and again in TearDown, so a test may turn it on without
        // changing the speeds a later test starts with.
        standartSpeed->SetHardMode(false);
        bigSpeed->SetHardMode(false);
        standartBall = Load("Templates/StandartBall");
        bigBall = Load("Templates/BigBall");
        spawnerTemplate = Load("Templates/BallSpawner");
        splat = Load("Templates/SplatoonEffect");
        unitTemplate = Load("Templates/Unit");
        playerTemplate = Load("Templates/PlayerCharacter");
        divingArea = Load("Templates/BallDivingArea");

        SceneObject& floor = scene.CreateObject("Floor");
        // A floor one unit high and centred at -0.5 has its top at y = 0, the height at which
        // tests place characters and spawners.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.GetTransform().SetLocalScale({60, 1, 60});
        floor.AddComponent<Platform::BoxCollider>();
        floor.AddComponent<Platform::NavMeshSource>();
        auto& physics = scene.GetService<Platform::PhysicsWorld>();
        physics.SetLayerCollision(12, 8, false);
        physics.SetLayerCollision(9, 12, false);

        scene.CreateObject("UI").AddComponent<Vantor::UIManager>();
        SceneObject& boot = scene.CreateObject("Bootstrap");
        bootstrap = &boot.AddComponent<Vantor::Bootstrap>();
        bootstrap->SetConfig(&config);
        // Launching into Menu keeps the Loading systems waiting until the test has placed its
        // objects and asks for the change.
        boot.AddComponent<Vantor::GameStateInstaller>().SetLaunchStates(
            {Vantor::GameStateID::Menu});
        boot.AddComponent<Vantor::PlayerDataInstaller>();
        boot.AddComponent<Vantor::InjectionsInstaller>();
        SceneObject& menu = scene.CreateObject("Menu", &boot.GetTransform());
        menu.AddComponent<Vantor::GameStateComponent>().Set(Vantor::GameStateID::Menu);
        // The two systems are created as children of this object, which is what ties them to the
        // Loading state.
        loading = &scene.CreateObject("Loading", &boot.GetTransform());
        loading->AddComponent<Vantor::GameStateComponent>().Set(Vantor::GameStateID::Loading);
        coloring = &scene.CreateObject("Coloring", &loading->GetTransform())
                        .AddComponent<ColoringSystem>();
        spawners = &scene.CreateObject("Spawners", &loading->GetTransform())
                        .AddComponent<BallSpawnerSystem>();
        spawners->ballSpawner = spawnerTemplate;
        spawners->SplatoonEffectHolderStandart = splat;

        // The three listeners capture this fixture, so they must not outlive it; TearDown empties
        // the hub for that reason.
        Platform::SignalHub::Get<ColoringSignal>()->AddListener(
            [this](Platform::Material* m, std::int32_t team) {
                // The material is turned into a name at the moment of dispatch, so the entry tells
                // whose it was then, for example "Coloring Red.body 0".
                journal.push_back("Coloring " + MaterialName(m) + " " + std::to_string(team));
            });
        Platform::SignalHub::Get<SwapTeamSignal>()->AddListener(
            [this](UnitBase* unit, std::int32_t team) {
                journal.push_back("SwapTeam " + unit->GetSceneObject().Name() + " " +
                                  std::to_string(team));
            });
        Platform::SignalHub::Get<AddNewSpawnBallPointSignal>()->AddListener(
            [this](Transform* t, std::int32_t team) {
                // The signal carries a bare transform. If it has no BallBase the pointer is null,
                // and the entry reads "(ball gone)" just as for a ball that has stopped flying.
                BallBase* ball = t->GetSceneObject().GetComponent<BallBase>();
                journal.push_back(
                    std::string("AddSpawnPoint ") + std::to_string(team) +
                    (ball && ball->IsFlying() ? " (ball still flying)" : " (ball gone)"));
                // The position is stored by value at dispatch, so it stays right after the ball
                // has moved or gone back to the pool.
                spawnRequests.push_back(t->Position());
            });
    }

    void TearDown() override {
        standartSpeed->SetHardMode(false);
        bigSpeed->SetHardMode(false);
        Platform::SignalHub::ForgetAll();
    }

    // A failed load is recorded with its path but does not stop the test, because a fatal
    // assertion cannot be used in a function that returns a value.
    static Template* Load(const char* path) {
        Template* t = Platform::Resources::Load<Template>(path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    }

    // The bootstrap starts in Menu; characters and spawners placed before
    // EnterLoading are what the systems find at their OnInit.
    void Start() {
        // Navigation is built after the test has placed its objects and before the first frame
        // runs.
        scene.GetService<Platform::Navigation>().Build();
        scene.Frame(Frame60);
        // This frame must have started the bootstrap, since its game data is read next. A failure
        // here returns from Start only, with game still null.
        ASSERT_TRUE(bootstrap->Started());
        game = bootstrap->GameData();
        // Characters created before the game data existed are entered now. Call Start once: the
        // list is not cleared, so a second call would enter the same units again.
        for (auto& [unit, isPlayer] : pendingUnits) {
            game->UnitBases.emplace_back(unit);
            // The team is read from the unit here, so a change made between Character and Start
            // still files it under the right team.
            game->UnitsInTeam[unit->TeamID()].emplace_back(unit);
            if (isPlayer) game->Player = Platform::Ref<UnitBase>(unit);
        }
    }
    void EnterLoading() { bootstrap->ChangeGameState(Vantor::GameStateID::Loading); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(Frame60);
    }

    // Creates a character before or after Start. Before it, the unit waits in pendingUnits; after
    // it, game is set and the unit is entered in the game data at once. The bare pointer is used
    // unchecked after the expectation, so the template must carry a UnitBase.
    UnitBase& Character(const std::string& name, std::int32_t team, glm::vec3 at,
                        bool isPlayer = false, float yawDegrees = 0.0f) {
        SceneObject& o = scene.Instantiate(isPlayer ? *playerTemplate : *unitTemplate, at,
                                           Transform::FromEuler({0, yawDegrees, 0}));
        o.SetName(name);
        UnitBase* unit = o.GetComponent<UnitBase>();
        EXPECT_NE(unit, nullptr);
        unit->SetTeamID(team);
        pendingUnits.emplace_back(unit, isPlayer);
        if (game) {
            game->UnitBases.emplace_back(unit);
            game->UnitsInTeam[team].emplace_back(unit);
            if (isPlayer) game->Player = Platform::Ref<UnitBase>(unit);
        }
        return *unit;
    }

    // Places a spawner with no rotation (glm takes w first) and overrides the template's team and
    // cool-down. Call it before EnterLoading if the spawner system is to find it.
    BallSpawner& Spawner(std::int32_t team, glm::vec3 at, float coldown = 3.0f) {
        SceneObject& o = scene.Instantiate(*spawnerTemplate, at, glm::quat(1, 0, 0, 0));
        BallSpawner* s = o.GetComponent<BallSpawner>();
        EXPECT_NE(s, nullptr);
        s->SetTeamID(team);
        s->ColdownSpawn = coldown;
        return *s;
    }

    // The position is the wall's centre and the size becomes its scale, so a wall 2 high stands on
    // the floor when at.y is 1. Unlike the floor, it is not given a NavMeshSource.
    SceneObject& Wall(glm::vec3 at, glm::vec3 size) {
        SceneObject& o = scene.CreateObject("Wall");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        o.AddComponent<Platform::BoxCollider>();
        return o;
    }

    // A ball of `team` taken from the pool at `from`, facing `direction`,
    // thrown by `thrower` (or by nobody).
    BallBase& Throw(Template& kind, std::int32_t team, UnitBase* thrower, glm::vec3 from,
                    glm::vec3 direction) {
        // A pooled ball may still hold values from an earlier flight, so direction, team and
        // thrower are all set before Shoot. The direction need not be of unit length, but it must
        // not be zero.
        SceneObject& o =
            scene.GetService<Platform::ObjectPool>().Spawn(kind, from, glm::quat(1, 0, 0, 0));
        o.GetTransform().LookAt(from + direction);
        BallBase* ball = o.GetComponent<BallBase>();
        EXPECT_NE(ball, nullptr);
        ball->SetTeamID(team);
        ball->CurrentUnit = Platform::Ref<UnitBase>(thrower);
        ball->Shoot();
        return *ball;
    }

    // Frames until the ball burst (back in the pool) or `limit` frames ran.
    int FramesUntilBurst(BallBase& ball, int limit = 600) {
        // Counts from 1, so a ball that bursts during the first frame gives 1, as does one that
        // was not flying at all. The default limit of 600 frames is ten seconds; reaching it gives
        // -1.
        for (int i = 1; i <= limit; ++i) {
            scene.Frame(Frame60);
            if (!ball.IsFlying()) return i;
        }
        return -1;
    }

    // Finds the owner by comparing material addresses, not colours: bodies first, then balls, then
    // pads. Null gives "none", and a material made by the test itself gives "other".
    std::string MaterialName(Platform::Material* m) const {
        if (!m) return "none";
        for (auto* u : scene.FindAll<UnitBase>())
            if (u->SkinnedMeshRenderer && &u->SkinnedMeshRenderer->GetMaterial() == m)
                return u->GetSceneObject().Name() + ".body";
        for (auto* b : scene.FindAll<BallBase>())
            if (b->MeshRenderer && &b->MeshRenderer->GetMaterial() == m) return "ball";
        for (auto* s : scene.FindAll<BallSpawner>())
            if (s->Pad && &s->Pad->GetMaterial() == m) return "pad";
        return "other";
    }

    template <class T>
    std::size_t Count() const {
        return scene.FindAll<T>().size();
    }

    // Members are destroyed in reverse order, so the directory and the log capture, declared ahead
    // of the scene, are still there while the scene is torn down.
    TestSupport::TempDir prefsDir;
    TestSupport::LogCapture log;
    Platform::Scene scene{"BallsTest"};
    GameConfig config;
    BallSpeedData* standartSpeed = nullptr;
    BallSpeedData* bigSpeed = nullptr;
    Template* standartBall = nullptr;
    Template* bigBall = nullptr;
    Template* spawnerTemplate = nullptr;
    Template* splat = nullptr;
    Template* unitTemplate = nullptr;
    Template* playerTemplate = nullptr;
    Template* divingArea = nullptr;
    Vantor::Bootstrap* bootstrap = nullptr;
    SceneObject* loading = nullptr;
    ColoringSystem* coloring = nullptr;
    BallSpawnerSystem* spawners = nullptr;
    // Stays null until Start; Character uses that to tell whether it can register a unit directly.
    GameData* game = nullptr;
    std::vector<std::pair<UnitBase*, bool>> pendingUnits;
    std::vector<std::string> journal;
    std::vector<glm::vec3> spawnRequests;
};

}  // namespace BallsTest
