// The seeking loop of a computer character: finding a ball, walking to it,
// choosing an enemy and closing in to throw.
#include "game/characters/AIFixture.h"

namespace Arena::AITest {
namespace {

// Follows a computer character from looking for a ball to the start of its throw, checking each
// choice and what makes it choose again. The tests lay out characters and spawners, enter one
// state with Switch and read FreeBall, Target and the current state. Some choices are made on
// entry and can be read at once, while others are given a frame or more. The order of spawning
// matters, since it settles ties and fixes the positions in UnitsInTeam. WalksOutOf repeats the
// random choice often enough to measure its odds, and FramesToThrow measures the wait before a
// throw.
class AISeekingStatesTest : public AIScene {
protected:
    // How many of `trials` entries of FindFreeBall end walking to the ball.
    int WalksOutOf(UnitBase& unit, int trials) {
        int walks = 0;
        for (int i = 0; i < trials; ++i) {
            // A ball left from the previous trial must not influence this one. No frame runs
            // between trials, so the character stays where it is and the round clock does not
            // advance.
            unit.FreeBall.Reset();
            Switch(unit, PersonStates::FindFreeBall);
            if (StateOf(unit) == PersonStates::MoveToTargetBall) ++walks;
        }
        return walks;
    }

    // Frames from entering MoveToTargetCharacter until the throw starts.
    int FramesToThrow(UnitBase& unit, UnitBase& target) {
        unit.Target = &target;
        Switch(unit, PersonStates::MoveToTargetCharacter);
        int frames = 0;
        // The loop ends on any change of state, so a caller that needs the throw itself has to
        // check for it. A character that stays stuck returns 200, which is above the bounds used
        // here.
        while (StateOf(unit) == PersonStates::MoveToTargetCharacter && frames < 200) {
            scene.Frame(Frame60);
            ++frames;
        }
        return frames;
    }
};

TEST_F(AISeekingStatesTest, ThePlayersTeamGrowsKeenerOnFreeBallsAsTheRoundGoesOn) {
    config.ChanceMovingToFreeBall = 50;
    config.AddPlayerTeamMoveForBallChansePerSeconds = 10;
    config.PlayerTeamMoveForBallChansePercentAdding = 5;
    // Registering a player in team 0 is what makes it the player's team.
    SpawnPlayer(0, {-15, 0, -15});
    UnitBase& mate = Spawn(0, {0, 0, 0});
    UnitBase& enemy = Spawn(1, {0, 0, 4});
    AddSpawner(0, {5, 0, 0});
    // The enemy needs a ball of its own team, because without one it would wander and no odds
    // could be measured.
    AddSpawner(1, {-5, 0, 4});
    // Over 600 trials a chance of one half gives 300 walks with a spread of about 12, so the
    // tolerance of 45 is more than three and a half standard deviations.
    constexpr int Trials = 600;

    // At the start of the round both teams walk half the time.
    EXPECT_NEAR(WalksOutOf(mate, Trials), Trials / 2, 45);
    // Far into the round the walk weight is capped at 100 while the stay
    // weight keeps the base 50: two walks in three, not every time.
    game->RoundTime = 1000;
    // Weights of 100 and 50 give 100 / 150, or 400 walks out of 600. A certain walk would give 600
    // and the unraised chance 300, both far outside the tolerance.
    EXPECT_NEAR(WalksOutOf(mate, Trials), Trials * 2 / 3, 45);
    EXPECT_NEAR(WalksOutOf(enemy, Trials), Trials / 2, 45) << "other teams keep the base chance";

    // A character that leaves the player's team keeps the raised weight it had.
    game->UnitsInTeam[0].pop_back();
    game->UnitsInTeam[1].emplace_back(&mate);
    mate.SetTeamID(1);
    // With the clock back at zero, a weight worked out afresh would give 300 walks again. Staying
    // near 400 shows that the raised one was kept.
    game->RoundTime = 0;
    EXPECT_NEAR(WalksOutOf(mate, Trials), Trials * 2 / 3, 45);
}

TEST_F(AISeekingStatesTest, TheNearestOwnTeamBallIsChosenAndTheEarlierSpawnerWinsATie) {
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    AddSpawner(2, {1, 0, 0});                       // nearer, but another team's
    BallSpawner& first = AddSpawner(1, {0, 0, 4});  // equally far ...
    AddSpawner(1, {4, 0, 0});                       // ... as this one
    AddSpawner(1, {-8, 0, 0});
    // The distances are 1, 4, 4 and 8. The first is ruled out by its team, and the second ball at
    // 4 must not replace the one found before it.
    Switch(unit, PersonStates::FindFreeBall);
    ASSERT_EQ(StateOf(unit), PersonStates::MoveToTargetBall);
    EXPECT_EQ(unit.FreeBall.Get(), first.BallSlot.Get());
}

TEST_F(AISeekingStatesTest, WithNoOwnTeamBallTheCharacterWandersWithoutARoll) {
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    AddSpawner(2, {3, 0, 0});
    AddSpawner(1, {-3, 0, 0}, false);  // its own, but empty
    // At a chance of 100 a roll would send the character walking, so wandering twenty times in a
    // row comes from the lack of a ball and not from luck.
    for (int i = 0; i < 20; ++i) {
        Switch(unit, PersonStates::FindFreeBall);
        EXPECT_EQ(StateOf(unit), PersonStates::RunAwayFromEnemyWithBall);
        EXPECT_FALSE(unit.FreeBall);
    }
}

TEST_F(AISeekingStatesTest, ACharacterWalksToItsBallPicksItUpAndTargetsTheNearestEnemy) {
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    // Seen from the spawner at (6, 0, 0) this enemy is about 13.4 away and the one of team 3 about
    // 24.4. Both are beyond the throwing range of 10, so the character still has to close in after
    // the pick-up.
    UnitBase& near = Spawn(2, {12, 0, 12});
    Spawn(3, {-14, 0, 14});
    BallSpawner& spawner = AddSpawner(1, {6, 0, 0});
    BallBase* ball = spawner.BallSlot.Get();
    Switch(unit, PersonStates::FindFreeBall);
    ASSERT_EQ(StateOf(unit), PersonStates::MoveToTargetBall);
    EXPECT_EQ(unit.Animator->GetFloat("Move"), 1.0f);

    int frames = FramesUntil([&] { return unit.BallInHand.Get() != nullptr; }, 300);
    ASSERT_LE(frames, 300) << "the character reaches the spawner and picks the ball up";
    EXPECT_EQ(unit.BallInHand.Get(), ball);
    // Picking up, choosing an enemy and setting off are separate states, and these frames let the
    // character pass through them.
    Frames(2);
    EXPECT_EQ(unit.Target.Get(), &near);
    EXPECT_EQ(StateOf(unit), PersonStates::MoveToTargetCharacter);
}

TEST_F(AISeekingStatesTest, ABallTakenOnTheWayIsGivenUp) {
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitBase& other = Spawn(1, {-10, 0, 0});
    BallSpawner& spawner = AddSpawner(1, {12, 0, 0});
    BallBase* ball = spawner.BallSlot.Get();
    Switch(unit, PersonStates::FindFreeBall);
    ASSERT_EQ(unit.FreeBall.Get(), ball);
    Frames(5);
    ASSERT_EQ(StateOf(unit), PersonStates::MoveToTargetBall);

    // Another character picks it up: the next frame gives it up and, with
    // no other ball about, the character wanders.
    ball->CurrentUnit = &other;
    spawner.BallSlot.Reset();
    Frames(1);
    EXPECT_FALSE(unit.FreeBall);
    EXPECT_EQ(StateOf(unit), PersonStates::RunAwayFromEnemyWithBall);
}

TEST_F(AISeekingStatesTest, ABallThatWentBackToThePoolIsGivenUp) {
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    BallSpawner& spawner = AddSpawner(1, {12, 0, 0});
    BallBase* ball = spawner.BallSlot.Get();
    Switch(unit, PersonStates::FindFreeBall);
    Frames(5);
    ASSERT_EQ(StateOf(unit), PersonStates::MoveToTargetBall);

    // Cleared from its spawner into the pool: it still exists, inactive,
    // and would never be picked up where it lies.
    spawner.BallSlot.Reset();
    // The reference in FreeBall still points to an existing object, so testing it for null would
    // not reveal that the ball is gone.
    ball->GetSceneObject().SetActive(false);
    Frames(1);
    EXPECT_FALSE(unit.FreeBall);
    EXPECT_NE(StateOf(unit), PersonStates::MoveToTargetBall);

    // Laid again, for another team, somewhere else: not this character's ball.
    Switch(unit, PersonStates::MoveToTargetBall);
    // The ball is assigned before a frame runs, so the state's next update has to judge it. This
    // time it is active and has no new holder, which leaves its team as the reason to drop it.
    unit.FreeBall = ball;
    ball->GetSceneObject().SetActive(true);
    ball->SetTeamID(2);
    Frames(1);
    EXPECT_FALSE(unit.FreeBall);
}

TEST_F(AISeekingStatesTest, TheNearestStandingEnemyIsTargetedAndTheFirstMetWinsATie) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    Spawn(1, {1, 0, 0});                     // a team-mate, nearest of all
    UnitBase& fallen = Spawn(2, {0, 0, 2});  // nearest enemy, but lying down
    UnitBase& first = Spawn(2, {5, 0, 0});   // equally far ...
    Spawn(3, {0, 0, -5});                    // ... as this one of a later team
    Spawn(3, {9, 0, 0});
    Switch(fallen, PersonStates::Fallen);
    GiveBall(unit);
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    // The target is already set on entry, while the move to the next state is given one more
    // frame.
    EXPECT_EQ(unit.Target.Get(), &first);
    Frames(1);
    EXPECT_EQ(StateOf(unit), PersonStates::MoveToTargetCharacter);
}

TEST_F(AISeekingStatesTest, WithEveryEnemyLyingDownTheCharacterWandersEvenAfterAnEarlierTarget) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitBase& enemy = Spawn(2, {5, 0, 0});
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    ASSERT_EQ(unit.Target.Get(), &enemy);

    Switch(enemy, PersonStates::Fallen);
    // Searching again has to clear the target of the first search. If it stayed, the character
    // would set off after an enemy that is lying down.
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    EXPECT_FALSE(unit.Target) << "a fallen character is never targeted";
    Frames(1);
    EXPECT_EQ(StateOf(unit), PersonStates::RunAwayFromEnemyWithBall);
    // A fallen enemy still belongs to its team, so having nobody to aim at is not the same as
    // having won.
    EXPECT_FALSE(game->EnemyTeamWinner);
}

TEST_F(AISeekingStatesTest, WithNoOtherTeamLeftTheEnemyWinIsReportedOnce) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitBase& mate = Spawn(1, {3, 0, 0});
    int results = 0;
    bootstrap->StateEnterEvent.Subscribe(
        [&](GameStateID id) { results += id == GameStateID::Result; });
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    // Both characters find no other team, so each has cause to report the win.
    Switch(mate, PersonStates::FindEnemyTeamCharacter);
    Frames(10);
    EXPECT_TRUE(game->EnemyTeamWinner);
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Result);
    EXPECT_EQ(results, 1) << "the flag keeps the request from repeating";
    EXPECT_EQ(StateOf(unit), PersonStates::FindEnemyTeamCharacter) << "the state stays current";
    EXPECT_EQ(StateOf(mate), PersonStates::FindEnemyTeamCharacter);
}

TEST_F(AISeekingStatesTest, ABattleAlreadyDecidedIsNotReportedAgain) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    // No other team exists here either, so the flag is the one thing that holds the report back.
    game->BattleCompleted = true;
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    Frames(5);
    EXPECT_FALSE(game->EnemyTeamWinner);
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Game);
}

TEST_F(AISeekingStatesTest, ThePlayersTeamThrowsAtOnceInRangeAndOthersWaitUpToOneAndAHalfSeconds) {
    SpawnPlayer(0, {-15, 0, -15});
    UnitBase& mate = Spawn(0, {0, 0, 0});
    UnitBase& enemy = Spawn(1, {0, 0, 6});
    GiveBall(mate);
    // The player's team gets no wait, so the enemy 6 units away is thrown at on the very first
    // frame.
    EXPECT_EQ(FramesToThrow(mate, enemy), 1) << "on its first frame within 10";
    EXPECT_EQ(StateOf(mate), PersonStates::ShootBallToTarget);

    GiveBall(enemy);
    // The start value lies above the 200 frames at which a trial gives up, so the first trial
    // replaces it.
    int shortest = 1000, longest = 0;
    for (int i = 0; i < 20; ++i) {
        int frames = FramesToThrow(enemy, mate);
        shortest = std::min(shortest, frames);
        longest = std::max(longest, frames);
        // Leaving the throw as soon as it starts cuts its wind-up short, so the ball does not fly
        // off before the next trial. The mate is held still too, which keeps the distance in
        // range.
        Switch(enemy, PersonStates::Idle);
        Switch(mate, PersonStates::Idle);
    }
    // 1.5 s are 90 frames, and one more is allowed for rounding.
    EXPECT_LE(longest, 91) << "at most 1.5 s";
    EXPECT_LT(shortest, longest) << "the wait is drawn anew each time";
    // Half a second as a lower bound for the longest wait rules out waits that vary but are hardly
    // there.
    EXPECT_GT(longest, 30);
}

TEST_F(AISeekingStatesTest, OutOfRangeTheCharacterClosesInFacingItsTarget) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitBase& enemy = Spawn(2, {0, 0, 16});
    GiveBall(unit);
    unit.Target = &enemy;
    Switch(unit, PersonStates::MoveToTargetCharacter);
    // The gap of 16 is 6 more than the range, so a third of a second is too short to reach it.
    Frames(20);
    EXPECT_EQ(StateOf(unit), PersonStates::MoveToTargetCharacter);
    EXPECT_GT(unit.GetTransform().Position().z, 0.5f) << "it walks towards the target";
    // A forward z above 0.9 means the character faces within about 26 degrees of the target
    // straight ahead on z.
    EXPECT_GT(unit.GetTransform().Forward().z, 0.9f) << "and faces it";
    int frames = FramesUntil([&] { return StateOf(unit) == PersonStates::ShootBallToTarget; }, 400);
    EXPECT_LE(frames, 400) << "once in range it throws";
    EXPECT_LT(glm::distance(unit.GetTransform().Position(), enemy.GetTransform().Position()),
              10.0f);
}

TEST_F(AISeekingStatesTest, ATargetThatJoinedThisTeamOnTheWayIsReplaced) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitBase& enemy = Spawn(2, {0, 0, 16});
    UnitBase& other = Spawn(2, {8, 0, 8});
    GiveBall(unit);
    Switch(unit, PersonStates::FindEnemyTeamCharacter);
    // The other enemy is about 11.3 away and the first one 16, so the nearer is chosen although it
    // was spawned later.
    ASSERT_EQ(unit.Target.Get(), &other);
    Frames(3);
    ASSERT_EQ(StateOf(unit), PersonStates::MoveToTargetCharacter);

    // A team-mate's ball converts the target: it falls and joins team 1.
    game->UnitsInTeam[2].erase(game->UnitsInTeam[2].begin() + 1);
    game->UnitsInTeam[1].emplace_back(&other);
    Switch(other, PersonStates::Fallen);
    other.SetTeamID(1);
    // Three frames cover giving up the target, searching again and setting off. The remaining
    // enemy is still well out of range, so no throw can start meanwhile.
    Frames(3);
    EXPECT_EQ(unit.Target.Get(), &enemy)
        << "the character chooses again instead of throwing at a team-mate";
    EXPECT_EQ(StateOf(unit), PersonStates::MoveToTargetCharacter);
    EXPECT_TRUE(unit.BallInHand) << "the ball is kept";
    EXPECT_TRUE(shotsFired.empty());
}

}  // namespace
}  // namespace Arena::AITest
