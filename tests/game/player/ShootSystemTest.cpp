// The throw: the wind-up after a release, the launch and its speed bonus,
// and the computer characters' throws through the same launch.
#include <gtest/gtest.h>

#include "balls/BallBase.h"
#include "data/ShootSignal.h"
#include "game/player/PlayerFixture.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/services/SignalHub.h"
#include "player/ShootSystem.h"

namespace Arena::PlayerTest {
namespace {

using Platform::Input;

// Exercises the two ways a ball gets launched. A lifted finger or the space key starts a wind-up,
// and a later frame launches the ball of whoever is the player by then; a dispatched ShootSignal
// launches its ball within the dispatch. GiveBall prepares the state both need, and Step feeds the
// input before it runs a frame. The bonus tests work through the signal, where no frame passes and
// the round time stays as set.
class ShootSystemTest : public PlayerScene {
protected:
    void SetUp() override {
        PlayerScene::SetUp();
        // Input state is static and outlives a test, so it is reset here and again in TearDown.
        Input::Reset();
        // With these two values the bonus is RoundTime / 10 * 1 until the cap applies.
        config.AddPlayerTeamBallSpeedPerSeconds = 10.0f;
        config.PlayerTeamBallSpeedPerAdding = 1.0f;
        AddSystem<ShootSystem>(*game, "Shoot");
        EnterGame();
    }
    void TearDown() override {
        Input::Reset();
        PlayerScene::TearDown();
    }

    // A ball in `unit`'s hand, as the pick-up leaves it.
    BallBase& GiveBall(UnitBase& unit) {
        auto* source = Platform::Resources::Load<Platform::Template>("Templates/StandartBall");
        auto* ball = scene.Instantiate(*source).GetComponent<BallBase>();
        // Ball and holder point at each other, through CurrentUnit here and BallInHand below. The
        // parent transform and the "Has Ball" flag must agree with them, or the unit is only half
        // holding the ball.
        ball->CurrentUnit = &unit;
        ball->SetTeamID(unit.TeamID());
        ball->GetTransform().SetParent(unit.BallPositionInHeand.Get(), false);
        // Zero local position and rotation put the ball exactly on the hand, turned the way the
        // hand is.
        ball->GetTransform().SetLocalPosition({0, 0, 0});
        ball->GetTransform().SetLocalEulerAngles({0, 0, 0});
        unit.BallInHand = ball;
        unit.Animator->SetBool("Has Ball", true);
        return *ball;
    }

    // One frame, with the finger lifted in it or not.
    void Step(bool release = false) {
        Input::BeginFrame();
        if (release) {
            // Down and up at one point within one frame make a complete tap with no drag in it.
            Input::PointerDown({300, 900});
            Input::PointerUp({300, 900});
        }
        Frame();
    }

    bool Throwing(const UnitBase& unit) const { return unit.Animator->GetBool("Throw"); }
    bool HasBall(const UnitBase& unit) const { return unit.Animator->GetBool("Has Ball"); }

    // The number of frames after the release frame in which the summed frame
    // times first reach the wind-up.
    static int WindUpFrames(float windUp) {
        float sum = 0.0f;
        int frames = 0;
        // Adds the frame times one by one, so that rounding falls as it does in a running timer; a
        // division could come out one frame different. A wind-up of zero or less gives 0.
        while (sum < windUp) {
            sum += FrameTime;
            ++frames;
        }
        return frames;
    }
};

TEST_F(ShootSystemTest, ABallLeavesInTheFirstFrameWhoseSummedTimesReachTheWindUp) {
    BallBase& ball = GiveBall(*player);
    player->Target = &Enemy({0, 0, 8});
    Step(true);
    EXPECT_TRUE(Throwing(*player)) << "the throw shows in the release frame";
    int frames = WindUpFrames(0.2f);
    // Covers all but the last frame of the wind-up: the ball must still be in the hand after
    // frames - 1 steps, and the single Step below must launch it.
    for (int i = 1; i < frames; ++i) {
        Step(i == 3);  // a second release during the wind-up changes nothing
        ASSERT_EQ(ball.GetTransform().Parent(), player->BallPositionInHeand.Get()) << "frame " << i;
        ASSERT_TRUE(Throwing(*player));
    }
    // Read before the launching frame, while the ball is still attached to the hand.
    glm::vec3 aim = player->BallPositionInHeand->Forward();
    Step();
    EXPECT_EQ(ball.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(ball.IsFlying());
    EXPECT_NEAR(glm::dot(ball.GetTransform().Forward(), aim), 1.0f, 1e-5f)
        << "it flies along the hand's forward axis";
    EXPECT_FALSE(Throwing(*player));
    EXPECT_FALSE(HasBall(*player));
    EXPECT_EQ(player->BallInHand.Get(), nullptr);
    EXPECT_EQ(player->Target.Get(), nullptr);
    EXPECT_EQ(player->FreeBall.Get(), nullptr);
}

TEST_F(ShootSystemTest, AReleaseWithAnEmptyHandStartsNothing) {
    Step(true);
    EXPECT_FALSE(Throwing(*player));
    // The pose alone could miss a throw that was queued without being shown, so the pending flag
    // is checked too.
    EXPECT_FALSE(bootstrap->GetSystem<ShootSystem>().IsShootPending());
}

TEST_F(ShootSystemTest, SpaceThrowsLikeALiftedFinger) {
    GiveBall(*player);
    Input::BeginFrame();
    // The key press counts by itself; no key release is needed.
    Input::KeyDown(SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_TRUE(Throwing(*player));
}

TEST_F(ShootSystemTest, ALaunchWithNoBallLeftStillEndsTheThrowPose) {
    BallBase& ball = GiveBall(*player);
    Step(true);
    // The ball leaves the hand by other means during the wind-up.
    ball.GetTransform().SetParent(nullptr, true);
    // BallInHand still points at the ball, since only its parent was removed. The launch must
    // therefore look at what is really attached to the hand.
    for (int i = 0; i < WindUpFrames(0.2f); ++i) Step();
    EXPECT_FALSE(ball.IsFlying());
    EXPECT_FALSE(Throwing(*player));
    EXPECT_FALSE(HasBall(*player));
    EXPECT_FALSE(bootstrap->GetSystem<ShootSystem>().IsShootPending());
}

TEST_F(ShootSystemTest, AChangeOfCharacterDuringTheWindUpLaunchesTheNewPlayersBall) {
    GiveBall(*player);
    UnitBase& next = TeamMate({3, 0, 0});
    BallBase& nextBall = GiveBall(next);
    Step(true);
    // The release came from the old player's throw. The ball to launch is looked up when the
    // wind-up ends, so the new player's ball flies.
    Data().Player = &next;
    for (int i = 0; i < WindUpFrames(0.2f); ++i) Step();
    EXPECT_TRUE(nextBall.IsFlying());
    EXPECT_EQ(next.BallInHand.Get(), nullptr);
}

TEST_F(ShootSystemTest, RoundTimeAddsUpTheFrameTimes) {
    // Measured as a difference, because the round time need not be zero when the test begins.
    float before = Data().RoundTime;
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_NEAR(Data().RoundTime - before, 30 * FrameTime, 1e-5f);
}

// The speed bonus of a launch asked for through ShootSignal.
struct BonusCase {
    bool playersTeam;
    float roundTime;
    float addSpeed;
};

class ShootBonusTest : public ShootSystemTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(ShootBonusTest, OnlyThePlayersTeamGetsTheBonusAndItIsCapped) {
    const BonusCase& c = GetParam();
    UnitBase& thrower = c.playersTeam ? TeamMate({3, 0, 0}) : Enemy({3, 0, 0});
    BallBase& ball = GiveBall(thrower);
    thrower.Target = player;
    // Set straight before the dispatch with no frame between, because a frame would add its own
    // time and shift the bonus.
    Data().RoundTime = c.roundTime;
    Platform::SignalHub::Get<ShootSignal>()->Dispatch(&ball);
    EXPECT_TRUE(ball.IsFlying());
    EXPECT_FLOAT_EQ(ball.AddSpeed, c.addSpeed);
    EXPECT_EQ(thrower.BallInHand.Get(), nullptr);
    EXPECT_EQ(thrower.Target.Get(), nullptr);
}

// 30 / 10 * 1 gives 3, while 100 / 10 * 1 gives 10 and is held at 8.5. The other team gets 0 at
// the same round times.
INSTANTIATE_TEST_SUITE_P(Bonus, ShootBonusTest,
                         ::testing::Values(BonusCase{true, 30.0f, 3.0f},
                                           BonusCase{true, 100.0f, 8.5f},
                                           BonusCase{true, 0.0f, 0.0f},
                                           BonusCase{false, 30.0f, 0.0f},
                                           BonusCase{false, 100.0f, 0.0f}));

TEST_F(ShootSystemTest, ASignalForABallNotInAHandDoesNothing) {
    UnitBase& thrower = Enemy({3, 0, 0});
    BallBase& ball = GiveBall(thrower);
    ball.GetTransform().SetParent(nullptr, true);
    Platform::SignalHub::Get<ShootSignal>()->Dispatch(&ball);
    Platform::SignalHub::Get<ShootSignal>()->Dispatch(nullptr);
    EXPECT_FALSE(ball.IsFlying());
    // The refused launch leaves the holder's record of the ball untouched, unlike a real launch,
    // which clears it.
    EXPECT_EQ(thrower.BallInHand.Get(), &ball);
}

TEST_F(ShootSystemTest, ANonPositiveBonusPeriodGivesNoBonus) {
    // A zero period would be a division by zero. The exact comparison with 0 below also rules out
    // infinity and NaN.
    config.AddPlayerTeamBallSpeedPerSeconds = 0.0f;
    BallBase& ball = GiveBall(TeamMate({3, 0, 0}));
    Data().RoundTime = 30.0f;
    Platform::SignalHub::Get<ShootSignal>()->Dispatch(&ball);
    EXPECT_TRUE(ball.IsFlying());
    EXPECT_EQ(ball.AddSpeed, 0.0f);
}

}  // namespace
}  // namespace Arena::PlayerTest
