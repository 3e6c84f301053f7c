// Two teams of computer characters fight it out with the real spawners,
// pick-up and throw: the states together must carry a battle to its end.
#include <algorithm>

#include "balls/BallSpawnerSystem.h"
#include "data/SwapTeamSignal.h"
#include "game/characters/AIFixture.h"
#include "player/ShootSystem.h"

namespace Arena::AITest {
namespace {

class AISkirmishTest : public AIScene {
protected:
    void BeforeStart(SceneObject& gameState) override {
        for (const char* name : {"BallSpawnerSystem", "ShootSystem"}) {
            SceneObject& object = scene.CreateObject(name, &gameState.GetTransform());
            if (std::string_view(name) == "BallSpawnerSystem") {
                auto& spawners = object.AddComponent<BallSpawnerSystem>();
                spawners.ballSpawner = spawnerTemplate;
            } else {
                object.AddComponent<ShootSystem>();
            }
        }
        // Two spawners a side, picked up by the spawner system when the
        // match starts.
        for (auto [team, x] : {std::pair{1, -9.0f}, std::pair{2, 9.0f}})
            for (float z : {-6.0f, 6.0f}) {
                auto* spawner =
                    scene.Instantiate(*spawnerTemplate, {x, 0, z}, glm::quat(1, 0, 0, 0))
                        .GetComponent<BallSpawner>();
                spawner->SetTeamID(team);
            }
    }

    void SetUp() override {
        AIScene::SetUp();
        if (HasFatalFailure()) return;
        conversions = Platform::SignalHub::Get<SwapTeamSignal>()->AddListener(
            [this](UnitBase* unit, std::int32_t team) { Convert(*unit, team); });
    }
    void TearDown() override {
        Platform::SignalHub::Get<SwapTeamSignal>()->RemoveListener(conversions);
        AIScene::TearDown();
    }

    // The bookkeeping of a hit, as far as the characters' brains need it:
    // the registry move, the knock-down, the new team for it and its ball.
    void Convert(UnitBase& unit, std::int32_t team) {
        auto& from = game->UnitsInTeam[unit.TeamID()];
        from.erase(std::remove(from.begin(), from.end(), Platform::Ref<UnitBase>(&unit)),
                   from.end());
        game->UnitsInTeam[team].emplace_back(&unit);
        unit.UnitStateMachine->EnableStateMachine(true, PersonStates::Fallen);
        unit.SetTeamID(team);
        if (unit.BallInHand) unit.BallInHand->SetTeamID(team);
        ++converted;
    }

    Platform::SubscriptionId conversions = 0;
    int converted = 0;
};

TEST_F(AISkirmishTest, ABattleOfComputerCharactersEndsWithOneTeamHoldingEveryone) {
    game->AIAccuracyPercent = 60;
    for (float z : {-4.0f, 0.0f, 4.0f}) {
        Spawn(1, {-6, 0, z});
        Spawn(2, {6, 0, z});
    }
    ASSERT_EQ(game->BallSpawns.size(), 4u);
    game->StartToBattle = true;

    auto decided = [&] {
        return std::any_of(game->UnitsInTeam.begin(), game->UnitsInTeam.end(),
                           [](const auto& entry) { return entry.second.size() == 6; });
    };
    constexpr int MaxFrames = 180 * 60;  // three minutes of battle
    int frames = FramesUntil(decided, MaxFrames);
    EXPECT_LE(frames, MaxFrames) << "after " << converted << " conversions the battle still runs";
    EXPECT_GE(converted, 3);
    EXPECT_FALSE(shotsFired.empty());
    for (const Shot& shot : shotsFired)
        EXPECT_NE(shot.ball, nullptr) << "every throw carries its ball";

    // The winners notice that nobody is left to fight: the enemy win is
    // reported (no player steers anyone here) and the match goes to Result.
    // Each winner reports once it holds a ball and looks for an enemy.
    int reported = FramesUntil([&] { return game->EnemyTeamWinner; }, 15 * 60);
    EXPECT_LE(reported, 15 * 60);
    EXPECT_TRUE(game->EnemyTeamWinner);
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Result);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
}  // namespace Arena::AITest
