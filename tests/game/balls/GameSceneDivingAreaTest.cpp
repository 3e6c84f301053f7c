// The shipped game scene's diving areas meet balls and nothing else: a free
// ball in one turns nose-down, while a character's capsule, its bones and
// the level around the area make no pair with it (nothing on either side
// would act on such a contact).
#include <gtest/gtest.h>

#include <string>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "balls/DisableSpawnersArea.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/tools/SaveExtension.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "support/TestSupport.h"

namespace BallsTest {
namespace {

int PairsWithADivingArea(const Platform::PhysicsWorld& physics, const std::string& other) {
    int pairs = 0;
    for (const auto& count : physics.CountPairs())
        if (count.kinds.find("kinematic box trigger") != std::string::npos &&
            count.kinds.find(other) != std::string::npos)
            pairs += count.pairs;
    return pairs;
}

TEST(GameSceneDivingArea, TurnsAFreeBallAndMakesNoPairWithACharacter) {
    Platform::SignalHub::ForgetAll();
    TestSupport::TempDir dir;
    Platform::Preferences::Open(dir.Path() / "prefs.json");
    Arena::PlayerData progress;
    progress.TutorialCompleted = true;
    progress.LevelIndex = 7;  // Level 8 has two diving areas
    Vantor::Extensions::SaveExtension::Save(progress, "saveKey");
    Platform::SceneList scenes({"Scenes/Game"});
    scenes.Load(0);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) scenes.Frame(1.0f / 60.0f);
    };
    frames(3);
    Platform::Scene& scene = *scenes.Current();
    auto areas = scene.FindAll<Arena::DisableSpawnersArea>();
    ASSERT_FALSE(areas.empty());
    Platform::Transform& area = areas.front()->GetTransform();
    Arena::GameData& game = *Vantor::Bootstrap::Instance()->GameData();
    ASSERT_FALSE(game.UnitBases.empty());
    ASSERT_FALSE(game.BallSpawns.empty());

    // A character walks into the area, and a spawner's ball lies in it.
    Arena::UnitBase& unit = *game.UnitBases.front();
    unit.GetTransform().SetPosition(area.Position());
    Arena::BallBase& ball = *game.BallSpawns.front()->BallSlot;
    ball.GetTransform().SetParent(nullptr);
    ball.GetTransform().SetPosition(area.Position() + glm::vec3(0.5f, 1.0f, 0.5f));
    glm::vec3 forwardBefore = ball.GetTransform().Forward();
    frames(30);  // the dive takes 0.3 s

    auto& physics = scene.GetService<Platform::PhysicsWorld>();
    EXPECT_EQ(PairsWithADivingArea(physics, "capsule"), 0);
    EXPECT_EQ(PairsWithADivingArea(physics, "mesh"), 0);
    EXPECT_GT(PairsWithADivingArea(physics, "sphere trigger"), 0) << "the ball's pair";
    EXPECT_LT(ball.GetTransform().Forward().y, forwardBefore.y - 0.5f) << "nose-down";
    Platform::SignalHub::ForgetAll();
}

}  // namespace
}  // namespace BallsTest
