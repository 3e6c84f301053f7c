// The aim fan: its directions, what blocks a ray, and the sticky target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <random>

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

    // The enemies the whole fan's rays meet now, each once, in the order
    // met, up to `reach`; `grazed` tells whether a hit lay outside its
    // collider's bounds (a ray just touching an edge, which the aim and
    // this cast may see differently).
    std::vector<UnitBase*> EnemiesTheWholeFanMeets(float reach, bool& grazed) {
        std::vector<UnitBase*> met;
        grazed = false;
        scene.GetService<Platform::PhysicsWorld>().RaycastEach(
            player->GetTransform().Position() + aim->rayGroundOffset,
            aim->RayDirections(player->GetTransform().Forward()), reach,
            Platform::PhysicsWorld::DefaultRaycastLayers, fanHits);
        for (const Platform::RaycastHit& hit : fanHits) {
            if (!hit.collider) continue;
            glm::vec3 lower, upper;
            EXPECT_TRUE(hit.collider->WorldBounds(lower, upper));
            if (glm::any(glm::lessThan(hit.point, lower - 0.1f)) ||
                glm::any(glm::greaterThan(hit.point, upper + 0.1f)))
                grazed = true;
            auto* found = hit.collider->GetSceneObject().GetComponent<UnitBase>();
            if (found && found->TeamID() != player->TeamID() &&
                std::find(met.begin(), met.end(), found) == met.end())
                met.push_back(found);
        }
        return met;
    }

    AimSystem* aim = nullptr;
    std::vector<Platform::RaycastHit> fanHits;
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

TEST_F(AimSystemTest, AColliderAddedToACharacterLaterCounts) {
    // Out of the fan, until a box on its object reaches into it.
    UnitBase& enemy =
        Enemy({8 * std::sin(glm::radians(40.0f)), 0, 8 * std::cos(glm::radians(40.0f))});
    EnterGame();
    Frame();
    ASSERT_EQ(aim->CurrentTarget(), nullptr);
    auto& box = enemy.GetSceneObject().AddComponent<Platform::BoxCollider>();
    box.SetSize({6, 2, 1});
    box.SetCenter({-3, 1, 0});
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &enemy);
}

// The aim casts only the rays that pass near another team's character, and
// only as far as the farthest one: over seeded layouts of enemies near the
// edges of rays, far off, overlapping the player, behind walls and
// team-mates, it must find exactly what the whole fan finds with rays longer
// than the layout. Bullet's long rays now and then report a capsule they
// only graze tens of metres past it; the aim's shorter rays stop before
// such a point, so layouts where the whole fan reports one are left out.
TEST_F(AimSystemTest, FindsWhatTheWholeFanFinds) {
    constexpr float BeyondTheLayout = 100.0f;
    std::mt19937 random(20261224);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<UnitBase*> others;
    for (int i = 0; i < 7; ++i) others.push_back(&Enemy({0, 0, -10.0f - 2.0f * i}));
    for (int i = 0; i < 2; ++i) others.push_back(&TeamMate({3, 0, -10.0f - 2.0f * i}));
    std::vector<Platform::SceneObject*> walls;
    for (int i = 0; i < 2; ++i) {
        Platform::SceneObject& wall = scene.CreateObject("Wall");
        wall.GetTransform().SetLocalScale({3, 2, 0.3f});
        wall.GetTransform().SetPosition({-6, 1, -10.0f - 2.0f * i});
        wall.AddComponent<Platform::BoxCollider>();
        walls.push_back(&wall);
    }
    // The whole fan, cast right after the aim in the same frame (the
    // navigation moves characters later in the frame).
    std::vector<UnitBase*> expected;
    bool grazed = false;
    auto& afterAim = AddSystem<VantorTest::Recorder<1>>(*game, "AfterAim");
    afterAim.onHook = [&](const std::string& hook) {
        if (hook == "OnUpdate") expected = EnemiesTheWholeFanMeets(BeyondTheLayout, grazed);
    };
    EnterGame();
    const glm::vec3 up(0, 1, 0);
    int layoutsWithATarget = 0;
    for (int layout = 0; layout < 150; ++layout) {
        // Everyone behind the player: a frame without an enemy in the fan
        // resets the sticky choice, so each layout stands alone.
        player->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
        for (std::size_t i = 0; i < others.size(); ++i)
            others[i]->GetTransform().SetPosition({2.0f * i - 8.0f, 0, -12});
        for (auto* wall : walls) wall->GetTransform().SetPosition({0, -30, 0});
        Frame();
        ASSERT_TRUE(aim->Targets().empty()) << "layout " << layout;

        float yaw = uniform(-180.0f, 180.0f);
        player->GetTransform().SetRotation(glm::angleAxis(glm::radians(yaw), up));
        for (UnitBase* other : others) {
            // Around the fan (-30 to +10 degrees) and a little past it.
            float bearing = glm::radians(yaw + uniform(-45.0f, 25.0f));
            float distance = uniform(0.2f, 35.0f);
            other->GetTransform().SetPosition(
                {distance * std::sin(bearing), uniform(-0.8f, 0.8f), distance * std::cos(bearing)});
            other->GetTransform().SetRotation(
                glm::angleAxis(glm::radians(uniform(-180.0f, 180.0f)), up) *
                glm::angleAxis(glm::radians(uniform(-60.0f, 60.0f)), glm::vec3(1, 0, 0)));
        }
        for (auto* wall : walls) {
            float bearing = glm::radians(yaw + uniform(-40.0f, 20.0f));
            float distance = uniform(2.0f, 15.0f);
            wall->GetTransform().SetPosition(
                {distance * std::sin(bearing), 1, distance * std::cos(bearing)});
            wall->GetTransform().SetRotation(
                glm::angleAxis(glm::radians(uniform(-180.0f, 180.0f)), up));
        }
        Frame();
        if (grazed) continue;

        std::vector<UnitBase*> actual;
        for (const auto& target : aim->Targets()) actual.push_back(target.Get());
        EXPECT_EQ(actual, expected) << "layout " << layout;
        if (!expected.empty()) ++layoutsWithATarget;
    }
    // The layouts must show both outcomes for the comparison to mean much.
    EXPECT_GT(layoutsWithATarget, 30);
    EXPECT_LT(layoutsWithATarget, 120);
}

// Rays that pass only enemies the aim holds already are cast only when the
// others find no enemy: one such enemy hidden behind a wall must not reset
// the choice while another held one is still in the fan.
TEST_F(AimSystemTest, AHeldTargetHiddenBehindAWallStaysWhileAnotherHeldEnemyIsInTheFan) {
    auto along = [](float degrees, float distance) {
        float a = glm::radians(degrees);
        return glm::vec3(distance * std::sin(a), 0, distance * std::cos(a));
    };
    UnitBase& first = Enemy(along(-20, 8));
    UnitBase& second = Enemy(along(0, 8));
    EnterGame();
    Frame();
    ASSERT_EQ(aim->Targets().size(), 2u);
    ASSERT_EQ(aim->CurrentTarget(), &first);

    // A narrow wall across the first one's ray only.
    Platform::SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetPosition(along(-20, 3) + glm::vec3(0, 1, 0));
    wall.GetTransform().SetRotation(glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 1, 0)));
    wall.GetTransform().SetLocalScale({0.4f, 2, 0.2f});
    wall.AddComponent<Platform::BoxCollider>();
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), &first);
    EXPECT_EQ(aim->Targets().size(), 2u);

    // Hidden as well, no enemy is left in the fan: the choice resets.
    second.GetTransform().SetPosition(along(-20, 9));
    Frame();
    EXPECT_EQ(aim->CurrentTarget(), nullptr);
}

// Over a walk of seeded layouts with no reset between them, the held
// targets (their order included) follow what the whole fan, cast every
// frame, gives under the same rule: enemies gather in the order first found
// and go only in a frame with none in the fan.
TEST_F(AimSystemTest, HoldsWhatTheWholeFanWouldHoldFrameAfterFrame) {
    constexpr float BeyondTheLayout = 100.0f;
    std::mt19937 random(1224);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<UnitBase*> others;
    for (int i = 0; i < 6; ++i) others.push_back(&Enemy({0, 0, -10.0f - 2.0f * i}));
    others.push_back(&TeamMate({3, 0, -10.0f}));
    Platform::SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetLocalScale({1.5f, 2, 0.3f});
    wall.AddComponent<Platform::BoxCollider>();

    std::vector<UnitBase*> held;  // what the whole fan's rule holds
    bool grazed = false;
    auto& afterAim = AddSystem<VantorTest::Recorder<1>>(*game, "AfterAim");
    afterAim.onHook = [&](const std::string& hook) {
        if (hook != "OnUpdate") return;
        std::vector<UnitBase*> met = EnemiesTheWholeFanMeets(BeyondTheLayout, grazed);
        if (met.empty()) held.clear();
        for (UnitBase* found : met)
            if (std::find(held.begin(), held.end(), found) == held.end()) held.push_back(found);
    };
    EnterGame();
    const glm::vec3 up(0, 1, 0);
    // Everyone starts in front, in the fan's spread, and drifts a little
    // each frame, so that targets come, stay, hide and go.
    std::vector<glm::vec2> polar;  // bearing in degrees from +z, distance
    for (std::size_t i = 0; i < others.size(); ++i)
        polar.push_back({uniform(-40.0f, 20.0f), uniform(2.0f, 20.0f)});
    glm::vec2 wallPolar{-10.0f, 4.0f};
    int frames = 0, heldTwoOrMore = 0, resets = 0;
    std::size_t lastSize = 0;
    for (int frame = 0; frame < 300; ++frame) {
        for (std::size_t i = 0; i < others.size(); ++i) {
            polar[i].x = std::clamp(polar[i].x + uniform(-6.0f, 6.0f), -50.0f, 30.0f);
            polar[i].y = std::clamp(polar[i].y + uniform(-1.5f, 1.5f), 1.0f, 25.0f);
            float a = glm::radians(polar[i].x);
            others[i]->GetTransform().SetPosition(
                {polar[i].y * std::sin(a), 0, polar[i].y * std::cos(a)});
        }
        wallPolar.x = std::clamp(wallPolar.x + uniform(-8.0f, 8.0f), -40.0f, 20.0f);
        float w = glm::radians(wallPolar.x);
        wall.GetTransform().SetPosition({wallPolar.y * std::sin(w), 1, wallPolar.y * std::cos(w)});
        wall.GetTransform().SetRotation(glm::angleAxis(w, up));
        Frame();
        std::vector<UnitBase*> actual;
        for (const auto& target : aim->Targets()) actual.push_back(target.Get());
        if (grazed) {
            // The long rays saw a capsule they only graze: carry on from
            // what the aim holds.
            held = actual;
            continue;
        }
        ++frames;
        EXPECT_EQ(actual, held) << "frame " << frame;
        if (actual.size() >= 2) ++heldTwoOrMore;
        if (actual.empty() && lastSize > 0) ++resets;
        lastSize = actual.size();
    }
    // The walk must hold several targets at once and lose them now and then.
    EXPECT_GT(frames, 200);
    EXPECT_GT(heldTwoOrMore, 30);
    EXPECT_GT(resets, 3);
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
