// The shipped game scene and levels: once a level is loaded its spawners
// hold balls in their team's colour, on pads of that colour.
#include <gtest/gtest.h>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/tools/SaveExtension.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "support/TestSupport.h"

namespace BallsTest {
namespace {

class GameSceneBalls : public ::testing::TestWithParam<int> {
protected:
    TestSupport::TempDir dir;
};

TEST_P(GameSceneBalls, LevelSpawnersHoldBallsInTheirTeamsColour) {
    Platform::SignalHub::ForgetAll();
    Platform::Preferences::Open(dir.Path() / "prefs.json");
    Arena::PlayerData progress;
    progress.TutorialCompleted = true;  // the lobby leaves itself on the first launch
    progress.LevelIndex = GetParam();
    // Progress has to be saved before the scene loads, as that is when the level index takes
    // effect.
    Vantor::Extensions::SaveExtension::Save(progress, "saveKey");
    // Capturing starts ahead of the load, so errors logged while the scene is being built count
    // too.
    TestSupport::LogCapture log;
    Platform::SceneList scenes({"Scenes/Game"});
    scenes.Load(0);
    for (int i = 0; i < 3; ++i) scenes.Frame(1.0f / 60.0f);

    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    ASSERT_NE(bootstrap, nullptr);
    Arena::GameData& game = *bootstrap->GameData();
    // Without this check an empty list would skip the loop and the test would pass without looking
    // at a single spawner.
    ASSERT_FALSE(game.BallSpawns.empty()) << "the level's spawners are listed";
    for (auto& ref : game.BallSpawns) {
        ASSERT_TRUE(ref);
        Arena::BallSpawner& spawner = *ref;
        ASSERT_TRUE(spawner.HasBall()) << spawner.GetSceneObject().Path();
        // The expected colour is looked up in the shipped configuration, so changing a team's
        // colour there does not break the test.
        auto team = bootstrap->config()->FindTeamColor(spawner.TeamID());
        ASSERT_TRUE(team);
        Arena::BallBase& ball = *spawner.BallSlot;
        EXPECT_EQ(ball.TeamID(), spawner.TeamID());
        EXPECT_EQ(ball.MeshRenderer->GetMaterial().GetColor(Platform::Material::MainColor),
                  team->Color());
        ASSERT_TRUE(spawner.Pad) << spawner.GetSceneObject().Path();
        EXPECT_EQ(spawner.Pad->GetMaterial().GetColor(Platform::Material::MainColor),
                  team->Color());
        EXPECT_LT(glm::distance(ball.GetTransform().Position(), spawner.GetTransform().Position()),
                  0.5f);
        EXPECT_TRUE(ball.GetSceneObject().ActiveInHierarchy());
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // A failed ASSERT above returns before this line; the same call at the top of the test covers
    // that case.
    Platform::SignalHub::ForgetAll();
}

// The level index counts from zero, so these are the first, third and eighth levels.
INSTANTIATE_TEST_SUITE_P(Levels, GameSceneBalls, ::testing::Values(0, 2, 7));

}  // namespace
}  // namespace BallsTest
