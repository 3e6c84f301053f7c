// Picking a ball up from a spawner, and the hand anchor that carries it.
#include "balls/BallHolderInHeand.h"
#include "balls/PickUpBall.h"
#include "framework/tools/CollisionListener.h"
#include "game/balls/BallsFixture.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"

namespace BallsTest {
namespace {

class PickUp : public BallsWorld {
protected:
    // The character's trigger volume reports `obj` entering it.
    static void Touch(UnitBase& unit, Transform& obj) {
        // Raising the event directly skips physics, so a unit standing five units away can touch a
        // spawner in a chosen order.
        unit.CollisionListener->TriggerEnterEvent.Raise(obj);
    }
    // Carrying is three links that must agree: the unit points to the ball, the ball to the unit,
    // and the ball hangs under the unit's hand anchor.
    static bool Carries(UnitBase& unit, BallBase& ball) {
        return unit.BallInHand.Get() == &ball && ball.CurrentUnit.Get() == &unit &&
               ball.GetTransform().Parent() == unit.BallPositionInHeand.Get();
    }
};

TEST_F(PickUp, TouchingAnOwnSpawnerTakesItsBallIntoTheHand) {
    // Turned by 90 degrees so that the anchor does not face the way an unrotated ball does; a ball
    // that kept its own rotation would fail the facing check.
    UnitBase& unit = Character("Unit", 1, {5, 0, 0}, false, 90.0f);
    BallSpawner& s = Spawner(1, {0, 0, 0}, 1.0f);
    Start();
    EnterLoading();
    BallBase& ball = *s.BallSlot;
    Touch(unit, s.GetTransform());
    ASSERT_TRUE(Carries(unit, ball));
    EXPECT_EQ(ball.TeamID(), 1);
    EXPECT_EQ(ball.GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_LT(glm::length(ball.GetTransform().Forward() - unit.BallPositionInHeand->Forward()),
              1e-5f)
        << "the ball faces where the anchor faces";
    EXPECT_TRUE(unit.Animator->GetBool("Has Ball"));
    EXPECT_FALSE(s.BallSlot);
    EXPECT_FALSE(ball.IsFlying());
    // The spawner's cool-down started with the taking.
    int frames = 0;
    // A one-second cool-down at 60 frames a second should end near frame 60. The cap of 200 keeps
    // a spawner that never refills from hanging the test.
    while (!s.HasBall() && frames < 200) {
        scene.Frame(Frame60);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 3);
    EXPECT_TRUE(Carries(unit, ball)) << "still in the hand, following it";
}

// One reason per case for which a touch must leave the ball where it lies.
struct RefusedCase {
    const char* name;
    enum Kind { AlreadyCarrying, OtherTeam, EmptySpawner, BallHasAnOwner, NotASpawner } kind;
};

class PickUpRefused : public PickUp, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PickUpRefused, NothingMoves) {
    UnitBase& unit = Character("Unit", 0, {5, 0, 0});
    BallSpawner& s = Spawner(0, {0, 0, 0});
    Start();
    EnterLoading();
    // Kept as a plain pointer because the EmptySpawner case clears the slot, while the checks
    // after the touch still need the ball.
    BallBase* lying = s.BallSlot.Get();
    ASSERT_NE(lying, nullptr);
    Transform* touched = &s.GetTransform();
    switch (GetParam().kind) {
        case RefusedCase::AlreadyCarrying: {
            // Any child under the hand anchor is enough to count as carrying. BallInHand is left
            // empty here, so the later check on it still holds.
            SceneObject& held = scene.CreateObject("Held", unit.BallPositionInHeand.Get());
            (void)held;
            break;
        }
        case RefusedCase::OtherTeam:
            unit.SetTeamID(1);
            break;
        case RefusedCase::EmptySpawner:
            s.BallSlot.Reset();
            break;
        case RefusedCase::BallHasAnOwner:
            lying->CurrentUnit = Platform::Ref<UnitBase>(&Character("Other", 0, {8, 0, 0}));
            break;
        case RefusedCase::NotASpawner:
            // The ball's transform stands for an object that is not itself a spawner.
            touched = &lying->GetTransform();
            break;
    }
    Touch(unit, *touched);
    EXPECT_FALSE(unit.BallInHand);
    EXPECT_FALSE(unit.Animator->GetBool("Has Ball"));
    EXPECT_EQ(lying->GetTransform().Parent(), nullptr);
    // In the EmptySpawner case the test cleared the slot itself, so there is nothing left to
    // compare.
    if (GetParam().kind != RefusedCase::EmptySpawner) {
        EXPECT_EQ(s.BallSlot.Get(), lying);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickUpRefused,
    ::testing::Values(RefusedCase{"AlreadyCarrying", RefusedCase::AlreadyCarrying},
                      RefusedCase{"OtherTeam", RefusedCase::OtherTeam},
                      RefusedCase{"EmptySpawner", RefusedCase::EmptySpawner},
                      RefusedCase{"BallHasAnOwner", RefusedCase::BallHasAnOwner},
                      RefusedCase{"NotASpawner", RefusedCase::NotASpawner}),
    [](const auto& info) { return std::string(info.param.name); });

// The first touch empties the slot, so the second finds no ball and must leave that hand and its
// anchor empty.
TEST_F(PickUp, OfTwoCharactersInOneStepTheFirstReportedTakesTheBall) {
    UnitBase& first = Character("First", 0, {5, 0, 0});
    UnitBase& second = Character("Second", 0, {-5, 0, 0});
    BallSpawner& s = Spawner(0, {0, 0, 0});
    Start();
    EnterLoading();
    BallBase& ball = *s.BallSlot;
    Touch(first, s.GetTransform());
    Touch(second, s.GetTransform());
    EXPECT_TRUE(Carries(first, ball));
    EXPECT_FALSE(second.BallInHand);
    EXPECT_EQ(second.BallPositionInHeand->ChildCount(), 0);
}

TEST_F(PickUp, WalkingOntoTheSpawnerPicksUpAndABallStillGrowingKeepsGrowing) {
    UnitBase& unit = Character("Unit", 0, {4, 0, 0});
    BallSpawner& s = Spawner(0, {0, 0, 0});
    Start();
    EnterLoading();
    BallBase& ball = *s.BallSlot;
    // The agent is switched off so that it does not steer the character while the test places it
    // by hand.
    unit.NavMeshAgent->SetEnabled(false);
    unit.GetTransform().SetPosition({0, 0, 0});
    // This pick-up comes from real physics contact, not from Touch, so it is given up to five
    // frames to be reported.
    for (int i = 0; i < 5 && !unit.BallInHand; ++i) scene.Frame(Frame60);
    ASSERT_TRUE(Carries(unit, ball)) << "the body's capsule entered the spawner's volume";
    // Taken within a few frames of spawning, the ball is still below full size. The 40 frames that
    // follow, about 0.67 seconds, let it reach exactly 1 in the hand.
    EXPECT_LT(ball.GetTransform().LocalScale().x, 1.0f);
    Frames(40);
    EXPECT_FLOAT_EQ(ball.GetTransform().LocalScale().x, 1.0f);
}

TEST_F(PickUp, TheHandAnchorFollowsTheHandBoneWhileItCarriesAndKeepsItsOwnRotation) {
    UnitBase& unit = Character("Unit", 0, {5, 0, 0});
    BallSpawner& s = Spawner(0, {0, 0, 0});
    Start();
    EnterLoading();
    auto* holder = unit.BallPositionInHeand->GetSceneObject().GetComponent<BallHolderInHeand>();
    ASSERT_TRUE(holder && holder->targetBone);
    BallBase& ball = *s.BallSlot;
    Touch(unit, s.GetTransform());
    ASSERT_TRUE(Carries(unit, ball));
    glm::quat aim = Transform::FromEuler({0, 40, 0});
    unit.BallPositionInHeand->SetRotation(aim);
    // Sets the walk animation going, so the hand bone moves and the anchor has something to
    // follow.
    unit.Animator->SetFloat("Move", 1.0f);
    for (int i = 0; i < 20; ++i) {
        scene.Frame(Frame60);
        EXPECT_LT(glm::distance(ball.GetTransform().Position(), holder->targetBone->Position()),
                  1e-5f)
            << "frame " << i;
    }
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_GT(std::abs(glm::dot(unit.BallPositionInHeand->Rotation(), aim)), 1.0f - 1e-5f)
        << "the aim's rotation is left alone";
}

// An empty hand is not followed: the ball put in after frames of walking and
// turning without one must still land on the bone, not where the hand was.
struct LateBallCase {
    const char* name;
    // With 0 the walking loop does not run and the ball is taken straight after loading.
    int emptyFrames;
    bool turnBetween;  // the character turns while the hand is empty
};
// Lets the test framework print the case by name instead of dumping its bytes.
void PrintTo(const LateBallCase& c, std::ostream* os) {
    *os << c.name;
}

class PickUpLate : public PickUp, public ::testing::WithParamInterface<LateBallCase> {};

TEST_P(PickUpLate, ABallPutInAfterFramesWithoutOneSitsAtTheHandBone) {
    UnitBase& unit = Character("Unit", 0, {5, 0, 0});
    BallSpawner& s = Spawner(0, {0, 0, 0});
    Start();
    EnterLoading();
    auto* holder = unit.BallPositionInHeand->GetSceneObject().GetComponent<BallHolderInHeand>();
    ASSERT_TRUE(holder && holder->targetBone);
    unit.NavMeshAgent->SetEnabled(false);
    unit.Animator->SetFloat("Move", 1.0f);
    for (int i = 0; i < GetParam().emptyFrames; ++i) {
        if (GetParam().turnBetween)
            unit.GetTransform().SetRotation(
                Transform::FromEuler({0, 9.0f * static_cast<float>(i), 0}));
        // Over 30 frames the character moves from x = 5 to 6.45 and, when turning, reaches 261
        // degrees, so an anchor left at its old place would miss by far more than the tolerance.
        unit.GetTransform().SetPosition({5.0f + 0.05f * static_cast<float>(i), 0, 0});
        scene.Frame(Frame60);
    }
    BallBase& ball = *s.BallSlot;
    Touch(unit, s.GetTransform());
    ASSERT_TRUE(Carries(unit, ball));
    // Checked before another frame runs, so the anchor must catch up during the touch itself; the
    // second check shows that it stays there.
    EXPECT_LT(glm::distance(ball.GetTransform().Position(), holder->targetBone->Position()), 1e-5f)
        << "caught up the moment the ball came";
    scene.Frame(Frame60);
    EXPECT_LT(glm::distance(ball.GetTransform().Position(), holder->targetBone->Position()), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickUpLate,
                         ::testing::Values(LateBallCase{"AtOnce", 0, false},
                                           LateBallCase{"AfterWalking", 30, false},
                                           LateBallCase{"AfterWalkingAndTurning", 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BallsTest
