// The aim fan: its directions, what blocks a ray, and the sticky target.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/player/PlayerFixture.h"
#include "player/AimSystem.h"
#include "player/AimTargetMarker.h"

namespace Arena::PlayerTest {
namespace {

struct FanCase {
    std::int32_t rays;
    std::vector<float> degrees;  // from the character's forward, + to its right
};

class AimFanTest : public ::testing::TestWithParam<FanCase> {};

TEST_P(AimFanTest, RaysRunFromTheLeftToTheRightInStepsOfTheAngle) {
    const FanCase& c = GetParam();
    AimSystem aim;
    aim.angle = 10.0f;
    aim.SetRayCount(c.rays);
    // A character facing +z has +x on its right.
    std::vector<glm::vec3> directions = aim.RayDirections({0, 0, 1});
    ASSERT_EQ(directions.size(), c.degrees.size());
    for (std::size_t i = 0; i < directions.size(); ++i) {
        float a = glm::radians(c.degrees[i]);
        EXPECT_NEAR(directions[i].x, std::sin(a), 1e-5f) << "ray " << i;
        EXPECT_NEAR(directions[i].z, std::cos(a), 1e-5f) << "ray " << i;
        EXPECT_NEAR(directions[i].y, 0.0f, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, AimFanTest,
                         ::testing::Values(FanCase{5, {-30, -20, -10, 0, 10}},
                                           FanCase{4, {-20, -10, 0, 10}}, FanCase{1, {-10}},
                                           FanCase{0, {}}));

TEST(AimFanTest, ReachIsDerivedWheneverTheCountIsSet) {
    AimSystem aim;
    aim.SetRayCount(5);
    EXPECT_EQ(aim.RayMinimum(), 3);
    EXPECT_EQ(aim.RayMaximum(), 2);
    aim.SetRayCount(4);
    EXPECT_EQ(aim.RayMinimum(), 2);
    EXPECT_EQ(aim.RayMaximum(), 2);
}

class AimSystemTest : public PlayerScene {
protected:
    void SetUp() override {
        PlayerScene::SetUp();
        aim = &AddSystem<AimSystem>(*game, "Aim");
        aim->angle = 10.0f;
        aim->SetRayCount(5);
    }

    Platform::Transform& Anchor() { return *player->BallPositionInHeand; }
    AimSystem* aim = nullptr;
};

TEST_F(AimSystemTest, AnEnemyInFrontBecomesTheTargetAndTheHandAimsAboveIt) {
    UnitBase& enemy = Enemy({0, 0, 6});
    EnterGame();
    Frame();
    ASSERT_EQ(aim->CurrentTarget(), &enemy);
    glm::vec3 expected = enemy.GetTransform().Position() + glm::vec3(0, 1, 0) - Anchor().Position();
    EXPECT_NEAR(glm::dot(glm::normalize(expected), Anchor().Forward()), 1.0f, 1e-4f);
}

// Which side of the fan reaches how far: 5 rays at 10 degrees cover -30 to +10.
struct SideCase {
    float degrees;
    bool found;
};

class AimSideTest : public AimSystemTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(AimSideTest, OnlyEnemiesOnARayAreFound) {
    float a = glm::radians(GetParam().degrees);
    UnitBase& enemy = Enemy({8 * std::sin(a), 0, 8 * std::cos(a)});
    EnterGame();
    Frame();
    EXPECT_EQ(aim->CurrentTarget() == &enemy, GetParam().found) << GetParam().degrees << " degrees";
}

INSTANTIATE_TEST_SUITE_P(Sides, AimSideTest,
                         ::testing::Values(SideCase{-30, true}, SideCase{10, true},
                                           SideCase{30, false}, SideCase{-50, false},
                                           SideCase{180, false}));

TEST_F(AimSystemTest, ATeamMateInFrontHidesTheEnemyBehindIt) {
    TeamMate({0, 0, 3});
    Enemy({0, 0, 8});
    EnterGame();
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
}

TEST_F(AimSystemTest, AWallInFrontHidesTheEnemyBehindIt) {
    Platform::SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1, 4});
    wall.GetTransform().SetLocalScale({10, 2, 0.5f});
    wall.AddComponent<Platform::BoxCollider>();
    Enemy({0, 0, 8});
    EnterGame();
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
}

TEST_F(AimSystemTest, TheFirstTargetStaysWhileAnyEnemyIsInTheFanAndResetsWithoutOne) {
    UnitBase& first = Enemy({0, 0, 6});
    UnitBase& second = Enemy({-3, 0, 40});  // out of the fan for now
    EnterGame();
    Frame();
    ASSERT_EQ(aim->CurrentTarget(), &first);

    // The second walks into the fan and the first out of it: the first stays the target.
    second.GetTransform().SetPosition({0, 0, 10});
    first.GetTransform().SetPosition({20, 0, 0});
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &first);
    glm::vec3 toFirst = first.GetTransform().Position() + glm::vec3(0, 1, 0) - Anchor().Position();
    EXPECT_NEAR(glm::dot(glm::normalize(toFirst), Anchor().Forward()), 1.0f, 1e-4f);

    // One frame without any enemy in the fan resets the choice.
    second.GetTransform().SetPosition({-20, 0, 0});
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
    second.GetTransform().SetPosition({0, 0, 10});
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &second);
}

TEST_F(AimSystemTest, WithoutATargetTheHandReturnsToItsRestRotation) {
    glm::quat rest = Anchor().LocalRotation();
    UnitBase& enemy = Enemy({0, 0, 6});
    EnterGame();
    Frame();
    ASSERT_EQ(aim->CurrentTarget(), &enemy);
    enemy.GetTransform().SetPosition({20, 0, -20});
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
    EXPECT_NEAR(std::abs(glm::dot(Anchor().LocalRotation(), rest)), 1.0f, 1e-6f);
}

TEST_F(AimSystemTest, AFallenEnemyCanStillBeTheTarget) {
    UnitBase& enemy = Enemy({0, 0, 6});
    enemy.Fallen = true;
    EnterGame();
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &enemy);
}

TEST_F(AimSystemTest, TheFanTurnsWithTheCharacter) {
    UnitBase& enemy = Enemy({6, 0, 0});
    EnterGame();
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
    player->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &enemy);
}

TEST_F(AimSystemTest, TheRingStandsAtTheTargetsFeetOnlyWhileTheAimHoldsIt) {
    auto* source = Platform::Resources::Load<Platform::Template>("Templates/AimMarker");
    ASSERT_NE(source, nullptr);
    auto* marker = scene.Instantiate(*source).GetComponent<AimTargetMarker>();
    ASSERT_NE(marker, nullptr);
    UnitBase& enemy = Enemy({1, 0, 7});
    EnterGame();
    Frame();
    ASSERT_TRUE(marker->Showing());
    glm::vec3 at = marker->GetTransform().Position();
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 7.0f, 1e-4f);
    EXPECT_LT(std::abs(at.y), 0.1f);

    enemy.GetTransform().SetPosition({0, 0, -7});
    Frame();
    EXPECT_FALSE(marker->Showing()) << "no target, no ring";

    // Outside the battle the aim stands still, and so does nobody's ring.
    enemy.GetTransform().SetPosition({0, 0, 7});
    Frame();
    ASSERT_TRUE(marker->Showing());
    bootstrap->ChangeGameState(VantorTest::GameStateID::Menu);
    Frame();
    EXPECT_FALSE(marker->Showing());
}

}  // namespace
}  // namespace Arena::PlayerTest
