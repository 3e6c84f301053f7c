#pragma once
// A small arena for the computer characters' states: a framework root with
// its match data (states Game and Result), a flat walkable floor, and
// helpers that spawn characters, spawners and balls the way a match does.
#include <gtest/gtest.h>

#include <optional>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "characters/Unit.h"
#include "characters/UnitStateMachine.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/ShootSignal.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/GameStateComponent.h"
#include "framework/bootstrap/GameStateInstaller.h"
#include "framework/bootstrap/InjectionsInstaller.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/ui/UIManager.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "platform/services/SignalHub.h"
#include "support/TestSupport.h"

namespace Arena::AITest {

using Platform::Scene;
using Platform::SceneObject;
using Vantor::GameStateID;

class AIScene : public ::testing::Test {
protected:
    static constexpr float Frame60 = 1.0f / 60.0f;

    void SetUp() override {
        Platform::Random::Seed(20261223);
        Platform::Preferences::Open(temp.Path() / "prefs.json");
        unitTemplate = Platform::Resources::Load<Platform::Template>("Templates/Unit");
        spawnerTemplate = Platform::Resources::Load<Platform::Template>("Templates/BallSpawner");
        ballTemplate = Platform::Resources::Load<Platform::Template>("Templates/StandartBall");
        ASSERT_TRUE(unitTemplate && spawnerTemplate && ballTemplate);
        scene.CreateObject("UI").AddComponent<Vantor::UIManager>();
        SceneObject& root = scene.CreateObject("Bootstrap");
        bootstrap = &root.AddComponent<Vantor::Bootstrap>();
        bootstrap->SetConfig(&config);
        root.AddComponent<Vantor::GameStateInstaller>().SetLaunchStates({GameStateID::Game});
        root.AddComponent<Vantor::PlayerDataInstaller>();
        root.AddComponent<Vantor::InjectionsInstaller>();
        SceneObject& states = scene.CreateObject("States");
        SceneObject* gameState = nullptr;
        for (GameStateID id : {GameStateID::Game, GameStateID::Result}) {
            SceneObject& state = scene.CreateObject(Vantor::EnumName(id), &states.GetTransform());
            state.AddComponent<Vantor::GameStateComponent>().Set(id, {}, {});
            if (id == GameStateID::Game) gameState = &state;
        }
        // A 40 x 40 floor with its top at y = 0; no walls unless a test adds them.
        SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.GetTransform().SetLocalScale({40, 1, 40});
        floor.AddComponent<Platform::BoxCollider>();
        floor.AddComponent<Platform::NavMeshSource>();
        scene.GetService<Platform::PhysicsWorld>().SetLayerCollision(12, 8, false);
        scene.GetService<Platform::Navigation>().Build();
        BeforeStart(*gameState);
        scene.Frame(Frame60);  // the root starts and makes the match data
        game = bootstrap->GameData();
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Game);
        shots = Platform::SignalHub::Get<ShootSignal>()->AddListener(
            [this](BallBase* ball) { OnShot(ball); });
    }

    void TearDown() override {
        Platform::SignalHub::Get<ShootSignal>()->RemoveListener(shots);
        Platform::Random::Seed(Platform::Random::DefaultSeed);
    }

    // Adds what must exist when the match starts (game systems under the
    // Game state, level objects they pick up at their OnInit).
    virtual void BeforeStart(SceneObject& gameState) { (void)gameState; }

    // A computer character of `team`, registered like a spawned one.
    UnitBase& Spawn(std::int32_t team, glm::vec3 at) {
        SceneObject& object = scene.Instantiate(*unitTemplate, at, glm::quat(1, 0, 0, 0));
        UnitBase* unit = object.GetComponent<UnitBase>();
        EXPECT_NE(unit, nullptr);
        unit->SetTeamID(team);
        game->UnitBases.emplace_back(unit);
        game->UnitsInTeam[team].emplace_back(unit);
        return *unit;
    }

    // A character of `team` that the player steers (frozen, GameData.Player).
    UnitBase& SpawnPlayer(std::int32_t team, glm::vec3 at) {
        UnitBase& player = Spawn(team, at);
        game->Player = &player;
        player.UnitStateMachine->EnableStateMachine(false, PersonStates::Idle);
        return player;
    }

    // A spawner of `team`, with a ball of its team lying on it unless
    // `withBall` is false.
    BallSpawner& AddSpawner(std::int32_t team, glm::vec3 at, bool withBall = true) {
        BallSpawner* spawner = scene.Instantiate(*spawnerTemplate, at, glm::quat(1, 0, 0, 0))
                                   .GetComponent<BallSpawner>();
        spawner->SetTeamID(team);
        if (withBall) {
            BallBase& ball = MakeBall(team, at + glm::vec3(0, 0.5f, 0));
            spawner->BallSlot = &ball;
        }
        game->BallSpawns.emplace_back(spawner);
        return *spawner;
    }

    BallBase& MakeBall(std::int32_t team, glm::vec3 at) {
        BallBase* ball =
            scene.Instantiate(*ballTemplate, at, glm::quat(1, 0, 0, 0)).GetComponent<BallBase>();
        ball->SetTeamID(team);
        return *ball;
    }

    // Puts a new ball of the character's team into its hand, as the pick-up does.
    BallBase& GiveBall(UnitBase& unit) {
        BallBase& ball = MakeBall(unit.TeamID(), unit.BallPositionInHeand->Position());
        ball.GetTransform().SetParent(unit.BallPositionInHeand.Get());
        ball.GetTransform().SetLocalPosition(glm::vec3(0));
        ball.CurrentUnit = &unit;
        unit.BallInHand = &ball;
        unit.Animator->SetBool("Has Ball", true);
        return ball;
    }

    static PersonStates StateOf(const UnitBase& unit) {
        std::optional<PersonStates> key = unit.UnitStateMachine->CurrentStateKey();
        EXPECT_TRUE(key.has_value());
        return key.value_or(PersonStates::Idle);
    }
    static void Switch(UnitBase& unit, PersonStates state) {
        unit.UnitStateMachine->EnableStateMachine(true, state);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(Frame60);
    }
    // Steps frames until `done` holds or `limit` frames ran; the frames run.
    template <class Predicate>
    int FramesUntil(Predicate done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            scene.Frame(Frame60);
            if (done()) return i;
        }
        return limit + 1;
    }

    // What a throw looked like at the moment of the dispatch.
    struct Shot {
        BallBase* ball = nullptr;
        UnitBase* thrower = nullptr;
        glm::vec3 handPosition{0};
        glm::vec3 handForward{0};
        glm::vec3 targetPosition{0};
    };
    virtual void OnShot(BallBase* ball) {
        Shot shot;
        shot.ball = ball;
        shot.thrower = ball ? ball->CurrentUnit.Get() : nullptr;
        if (shot.thrower) {
            shot.handPosition = shot.thrower->BallPositionInHeand->Position();
            shot.handForward = shot.thrower->BallPositionInHeand->Forward();
            if (shot.thrower->Target)
                shot.targetPosition = shot.thrower->Target->GetTransform().Position();
        }
        shotsFired.push_back(shot);
    }

    TestSupport::TempDir temp;
    TestSupport::LogCapture log;
    Scene scene{"AITest"};
    GameConfig config;
    Vantor::Bootstrap* bootstrap = nullptr;
    GameData* game = nullptr;
    Platform::Template* unitTemplate = nullptr;
    Platform::Template* spawnerTemplate = nullptr;
    Platform::Template* ballTemplate = nullptr;
    Platform::SubscriptionId shots = 0;
    std::vector<Shot> shotsFired;
};

}  // namespace Arena::AITest
