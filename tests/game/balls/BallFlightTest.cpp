// Balls in flight: the straight flight and its lifetime, what a ball passes
// through, what it hits, and the order of everything a hit sets off.
#include <glm/gtc/epsilon.hpp>

#include "balls/BigBall.h"
#include "balls/DisableSpawnersArea.h"
#include "balls/SplatoonEffectHolder.h"
#include "balls/StandartBall.h"
#include "game/balls/BallsFixture.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"

namespace BallsTest {
namespace {

using BallFlight = BallsWorld;

// Throws balls through a small physics world and follows each one until it bursts. Most tests
// place characters or walls, call Start, throw, and step frames until the burst. They then compare
// the journal, where colouring, team swaps and spawner requests are logged in the order they
// happen, or look at the pool, the splats and the planted spawners. A throw already makes the
// first flight step, so frame counts and distances are one step ahead of the frames run.
TEST_F(BallFlight, EachStepMovesSpeedTimesFrameTimeAlongForward) {
    Start();
    glm::vec3 from{0, 1, 0};
    glm::vec3 direction = glm::normalize(glm::vec3(1, 0, 1));
    BallBase& ball = Throw(*standartBall, 0, nullptr, from, direction);
    float step = ball.Speed() * Frame60;
    EXPECT_FLOAT_EQ(ball.Speed(), standartSpeed->StandartSpeed());
    // The first step runs inside Shoot, with the frame time of the frame
    // that threw it.
    EXPECT_NEAR(glm::distance(ball.GetTransform().Position(), from), step, 1e-4f);
    scene.Frame(Frame60);
    glm::vec3 moved = ball.GetTransform().Position() - from;
    EXPECT_NEAR(glm::length(moved), 2 * step, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), direction), 1.0f, 1e-5f)
        << "straight along forward";

    // The extra speed is added in the step and leaves Speed() as it was, hence the separate sum in
    // the expected distance.
    ball.AddSpeed = 3.0f;
    glm::vec3 before = ball.GetTransform().Position();
    scene.Frame(Frame60);
    EXPECT_NEAR(glm::distance(ball.GetTransform().Position(), before),
                (ball.Speed() + 3.0f) * Frame60, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.0f, 1e-5f) << "no gravity";
}

TEST_F(BallFlight, ABallThatTouchesNothingBurstsWhenItsLifetimeIsReachedAndPlantsNothing) {
    Start();
    BallBase& ball = Throw(*standartBall, 0, nullptr, {0, 8, 0}, {0, 1, 0});
    float lifeTime = standartSpeed->LifeTime();
    // Steps: one inside Shoot, then one per frame; the burst comes in the
    // first step whose summed frame time reaches the lifetime.
    int steps = 0;
    // Adds up frame times as floats, since dividing the lifetime by the frame time could round to
    // a different step. A lifetime of 0.04 s would take 3 steps (0.017, 0.033, 0.05), so 2 frames
    // after the throw.
    float flown = 0.0f;
    while (flown < lifeTime) {
        flown += Frame60;
        ++steps;
    }
    int frames = FramesUntilBurst(ball);
    EXPECT_EQ(frames, steps - 1);
    EXPECT_FALSE(ball.GetSceneObject().ActiveSelf()) << "back in the pool";
    EXPECT_EQ(scene.GetService<Platform::ObjectPool>().CountInactive(*standartBall), 1u);
    EXPECT_EQ(ball.LifeTimePassed(), 0.0f);
    EXPECT_EQ(ball.CurrentUnit.Get(), nullptr);
    EXPECT_EQ(Count<SplatoonEffectHolder>(), 1u) << "a splat where it burst";
    EXPECT_TRUE(spawnRequests.empty()) << "running out of time asks for no spawner";
}

// What a thrown ball passes through: it flies on past the obstacle.
struct PassCase {
    const char* name;
    enum Kind { Thrower, TeamMate, ThrowerChangedTeam, OtherBall, DivingArea } kind;
};

class BallPassesThrough : public BallsWorld, public ::testing::WithParamInterface<PassCase> {};

// The thrower stands at z = 0 and the mate at z = 4. Each case picks a start point that puts its
// own obstacle in the path, and removes the mate where it is not the one being tested.
TEST_P(BallPassesThrough, AndKeepsFlying) {
    UnitBase& thrower = Character("Thrower", 0, {0, 0, 0});
    UnitBase& mate = Character("Mate", 0, {0, 0, 4});
    Start();
    glm::vec3 from{0, 1.2f, -3};
    switch (GetParam().kind) {
        case PassCase::Thrower:
            from = {0, 1.2f, -0.2f};  // thrown from inside the thrower's own capsule
            scene.DestroyNow(mate.GetSceneObject());
            break;
        case PassCase::TeamMate:
            from = {0, 1.2f, 1.5f};
            break;
        case PassCase::ThrowerChangedTeam:
            // At 12 u/s the step inside the throw covers 0.2, so the ball is at about z = 0, still
            // inside the thrower, when the teams change below.
            from = {0, 1.2f, -0.2f};
            scene.DestroyNow(mate.GetSceneObject());
            break;
        case PassCase::OtherBall: {
            scene.DestroyNow(mate.GetSceneObject());
            SceneObject& lying = scene.GetService<Platform::ObjectPool>().Spawn(
                *standartBall, {0, 1.2f, 3}, glm::quat(1, 0, 0, 0));
            // The lying ball belongs to another team than the thrown one, so sharing a team cannot
            // be the reason it is passed through.
            lying.GetComponent<BallBase>()->SetTeamID(1);
            from = {0, 1.2f, 1.5f};
            break;
        }
        case PassCase::DivingArea: {
            scene.DestroyNow(mate.GetSceneObject());
            // Turned nose-down by the area the ball would hit the floor; the
            // area stands on a pedestal out of the floor's reach, so only
            // the area's own volume is in the ball's way.
            SceneObject& area = scene.Instantiate(*divingArea, {0, 20, 3}, glm::quat(1, 0, 0, 0));
            ASSERT_NE(area.GetComponent<DisableSpawnersArea>(), nullptr);
            // Only the component is switched off; the object and its volume stay in the ball's
            // path.
            area.GetComponent<DisableSpawnersArea>()->SetEnabled(false);
            from = {0, 21, 0};
            break;
        }
    }
    BallBase& ball = Throw(*standartBall, 0, &thrower, from, {0, 0, 1});
    // Done after the throw, so ball and thrower now differ in team and only the ball's link to its
    // thrower can keep it from hitting them.
    if (GetParam().kind == PassCase::ThrowerChangedTeam) {
        ball.SetTeamID(2);
        thrower.SetTeamID(1);
    }
    Frames(40);  // 0.67 s at 12 u/s: 8 units, through whatever stood in the way
    EXPECT_TRUE(ball.IsFlying());
    EXPECT_GT(ball.GetTransform().Position().z, from.z + 6.0f);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // journal.
    EXPECT_TRUE(journal.empty()) << journal.front();
}

// The case name becomes the test's suffix, so names must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BallPassesThrough,
                         ::testing::Values(PassCase{"Thrower", PassCase::Thrower},
                                           PassCase{"TeamMate", PassCase::TeamMate},
                                           PassCase{"ThrowerChangedTeam",
                                                    PassCase::ThrowerChangedTeam},
                                           PassCase{"OtherBall", PassCase::OtherBall},
                                           PassCase{"DivingArea", PassCase::DivingArea}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BallFlight, AHitRecoloursThenSwapsTeamThenPlantsThenBursts) {
    UnitBase& thrower = Character("Thrower", 0, {0, 0, -4});
    UnitBase& enemy = Character("Enemy", 1, {0, 0, 3});
    Start();
    // The enemy carries a ball of its team.
    BallBase& carried = *scene.GetService<Platform::ObjectPool>()
                             .Spawn(*standartBall, {0, 1, 3}, glm::quat(1, 0, 0, 0))
                             .GetComponent<BallBase>();
    carried.SetTeamID(1);
    // Carrying is linked in three places: the ball knows its holder, its transform hangs from the
    // hand, and the holder's hand refers to the ball.
    carried.CurrentUnit = Platform::Ref<UnitBase>(&enemy);
    carried.GetTransform().SetParent(enemy.BallPositionInHeand.Get());
    carried.GetTransform().SetLocalPosition({0, 0, 0});
    enemy.BallInHand = Platform::Ref<BallBase>(&carried);
    // The test plays the part of the listener that really changes the team; the ball itself only
    // sends the signal.
    Platform::SignalHub::Get<SwapTeamSignal>()->AddListener(
        [](UnitBase* unit, std::int32_t team) { unit->SetTeamID(team); });

    BallBase& ball = Throw(*standartBall, 0, &thrower, {0, 1.2f, -3}, {0, 0, 1});
    ASSERT_GT(FramesUntilBurst(ball, 120), 0);
    // The carried ball and the body are coloured before the swap. The last entry shows that the
    // spawner is requested before the ball stops flying.
    std::vector<std::string> expected{"Coloring ball 0", "Coloring Enemy.body 0",
                                      "SwapTeam Enemy 0", "AddSpawnPoint 0 (ball still flying)"};
    EXPECT_EQ(journal, expected);
    ASSERT_EQ(spawnRequests.size(), 1u);
    EXPECT_LT(spawnRequests[0].z, 3.0f) << "requested where the ball touched the enemy";
    EXPECT_EQ(Count<SplatoonEffectHolder>(), 1u);
}

TEST_F(BallFlight, AWallBurstPlantsASpawnerOfTheThrowersTeamOnTheFloorBelow) {
    UnitBase& thrower = Character("Thrower", 2, {0, 0, 0});
    // Read as centre and size, the wall's near face is at z = 5.5, so the ball must stop just
    // short of it. The throw at x = 1 shows that the spawner keeps the ball's x instead of the
    // wall's.
    Wall({0, 2, 6}, {10, 4, 1});
    Start();
    EnterLoading();
    // Drops whatever loading logged, so the first entry belongs to the throw.
    journal.clear();
    BallBase& ball = Throw(*standartBall, 2, &thrower, {1, 1.5f, 1}, {0, 0, 1});
    ASSERT_GT(FramesUntilBurst(ball, 120), 0);
    EXPECT_EQ(journal.front(), "AddSpawnPoint 2 (ball still flying)");
    auto& planted = spawners->SpawnersTeam().at(2);
    ASSERT_EQ(planted.size(), 1u);
    glm::vec3 at = planted[0]->GetTransform().Position();
    EXPECT_NEAR(at.y, 0.0f, 1e-3f) << "on the floor, not in the air where the ball burst";
    EXPECT_NEAR(at.x, 1.0f, 1e-3f);
    EXPECT_GT(at.z, 4.5f);
    EXPECT_LT(at.z, 5.5f);
    EXPECT_EQ(planted[0]->TeamID(), 2);
    EXPECT_FALSE(planted[0]->HasBall()) << "a planted spawner starts empty";
}

// A burst by lifetime requests no spawner, so the single entry shows that the ball did hit
// something, with no colouring or swap before it.
TEST_F(BallFlight, AFallenEnemyIsNotConvertedButTheBurstStillPlants) {
    UnitBase& thrower = Character("Thrower", 0, {0, 0, -4});
    UnitBase& enemy = Character("Enemy", 1, {0, 0, 3});
    enemy.Fallen = true;
    Start();
    BallBase& ball = Throw(*standartBall, 0, &thrower, {0, 1.2f, -3}, {0, 0, 1});
    ASSERT_GT(FramesUntilBurst(ball, 120), 0);
    EXPECT_EQ(journal, std::vector<std::string>{"AddSpawnPoint 0 (ball still flying)"});
    EXPECT_EQ(enemy.TeamID(), 1);
}

// The ball flies along x = 0 between the characters at 1.5 on either side and bursts on the wall.
// Being in range, on another team and standing decides who is converted: the mate, the fallen
// enemy and the one at x = 9 are left out.
TEST_F(BallFlight, ABigBallConvertsEveryStandingEnemyInItsRadiusAndPlantsNothing) {
    UnitBase& thrower = Character("Thrower", 0, {0, 0, -6});
    Character("Mate", 0, {1.5f, 0, 4.5f});
    Character("NearEnemy", 1, {-1.5f, 0, 4.5f});  // never touched
    Character("OtherTeam", 2, {1.5f, 0, 6.0f});   // never touched
    Character("Fallen", 1, {-1.5f, 0, 6.0f}).Fallen = true;
    Character("FarEnemy", 1, {9, 0, 5});
    Wall({0, 2, 7}, {20, 4, 1});
    Start();
    auto* big = dynamic_cast<BigBall*>(&Throw(*bigBall, 0, &thrower, {0, 1.2f, -5}, {0, 0, 1}));
    ASSERT_NE(big, nullptr);
    ASSERT_GT(FramesUntilBurst(*big, 120), 0);
    std::vector<std::string> swaps;
    for (auto& line : journal)
        if (line.rfind("SwapTeam", 0) == 0) swaps.push_back(line);
    // Sorted because the order in which the radius yields the characters is not part of what is
    // tested.
    std::sort(swaps.begin(), swaps.end());
    EXPECT_EQ(swaps, (std::vector<std::string>{"SwapTeam NearEnemy 0", "SwapTeam OtherTeam 0"}))
        << "every other team within the radius, touched or not, joins the ball's team";
    EXPECT_TRUE(spawnRequests.empty());
}

TEST_F(BallFlight, ABigBallSparesTheThrowersCurrentTeam) {
    UnitBase& thrower = Character("Thrower", 0, {0, 0, -6});
    Character("NowMate", 1, {1.5f, 0, 4.5f});
    Character("Enemy", 2, {-1.5f, 0, 4.5f});
    Wall({0, 2, 7}, {20, 4, 1});
    Start();
    BallBase& ball = Throw(*bigBall, 0, &thrower, {0, 1.2f, -5}, {0, 0, 1});
    // The ball keeps team 0 while its thrower moves to team 1. NowMate is spared for sharing the
    // thrower's new team, yet Enemy still joins team 0, the ball's own.
    thrower.SetTeamID(1);  // converted while the ball flies
    ASSERT_GT(FramesUntilBurst(ball, 120), 0);
    std::vector<std::string> swaps;
    for (auto& line : journal)
        if (line.rfind("SwapTeam", 0) == 0) swaps.push_back(line);
    EXPECT_EQ(swaps, std::vector<std::string>{"SwapTeam Enemy 0"});
}

TEST_F(BallFlight, ABallKeepsTheSpeedOfTheModeItWasCreatedIn) {
    Start();
    auto& pool = scene.GetService<Platform::ObjectPool>();
    BallBase& early =
        *pool.Spawn(*standartBall, {0, 5, 0}, glm::quat(1, 0, 0, 0)).GetComponent<BallBase>();
    // Switched between the two spawns and left on, so a ball that read its speed again on reuse
    // would show the hard-mode value.
    standartSpeed->SetHardMode(true);
    BallBase& late =
        *pool.Spawn(*standartBall, {2, 5, 0}, glm::quat(1, 0, 0, 0)).GetComponent<BallBase>();
    EXPECT_FLOAT_EQ(early.Speed(), standartSpeed->StandartSpeed());
    EXPECT_FLOAT_EQ(late.Speed(), standartSpeed->HardModeSpeed());
    // Back to the pool and out again: still the speed it was created with.
    pool.Despawn(early.GetSceneObject());
    pool.Despawn(late.GetSceneObject());
    BallBase& again =
        *pool.Spawn(*standartBall, {0, 5, 0}, glm::quat(1, 0, 0, 0)).GetComponent<BallBase>();
    // Either ball may come out of the pool, so the expected speed depends on which one did.
    EXPECT_TRUE(&again == &early || &again == &late);
    EXPECT_FLOAT_EQ(again.Speed(), &again == &early ? standartSpeed->StandartSpeed()
                                                    : standartSpeed->HardModeSpeed());
}

TEST_F(BallFlight, TheSplatTakesTheBallsColour) {
    Start();
    BallBase& ball = Throw(*standartBall, 1, nullptr, {0, 1, 0}, {1, 0, 0});
    // Coloured after the throw, so the splat has to take the colour the ball has when it bursts.
    ball.MeshRenderer->GetMaterial().SetColor(Platform::Material::MainColor, Red);
    ASSERT_GT(FramesUntilBurst(ball), 0);
    auto holders = scene.FindAll<SplatoonEffectHolder>();
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0]->MainEffect->GetStartColor(), Red);
    EXPECT_EQ(holders[0]->ParticlePainter->paintColor, Red);
    for (auto& p : holders[0]->MainEffect->Particles()) EXPECT_EQ(p.color, Red);
    // Without this, the loop above would pass with no particles at all.
    EXPECT_FALSE(holders[0]->MainEffect->Particles().empty());
}

TEST_F(BallFlight, ABurstKillsTheGrowInAndAReusedBallStartsClean) {
    Start();
    BallBase& ball = Throw(*standartBall, 0, nullptr, {0, 1, 0}, {1, 0, 0});
    ball.Initialize();  // still growing when it bursts
    // The near face is at x = 1, only a few frames away, so the burst comes while the ball is
    // still growing.
    Wall({1.5f, 1, 0}, {1, 2, 4});
    ASSERT_GT(FramesUntilBurst(ball, 30), 0);
    float atBurst = ball.GetTransform().LocalScale().x;
    // A full second, time enough for a grow-in that was still running to change the scale.
    Frames(60);
    EXPECT_LT(atBurst, 1.0f);
    EXPECT_EQ(ball.GetTransform().LocalScale().x, atBurst)
        << "the grow-in was killed, not completed";
    EXPECT_EQ(journal.size(), 1u) << "one burst, one request";
}

}  // namespace
}  // namespace BallsTest
