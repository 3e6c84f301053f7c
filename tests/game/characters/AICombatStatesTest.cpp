// Throwing, wandering and falling: the combat states of a computer character.
#include <algorithm>
#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "game/characters/AIFixture.h"
#include "platform/physics/Collision.h"
#include "platform/render/ParticleEffect.h"

namespace Arena::AITest {
namespace {

// Puts computer characters straight into their throw, fall and wander states and checks when each
// state acts, what it leaves behind and where it leads. Duel builds the pair for the throwing
// tests, and Switch then enters a state without waiting for the character to decide. Throws come
// back through shotsFired: the fixture's listener copies the hand and target at the dispatch,
// because the hand has turned back by the time a test can look, and IsExact judges those copies.
// Times are counted in frames of 1/60 s, so 0.2 s is about 12 frames.
class AICombatStatesTest : public AIScene {
protected:
    // A thrower of team 1 at the origin facing +z with a ball in hand, and
    // its target of team 2 `distance` ahead.
    void Duel(float distance) {
        // Each call spawns a new pair and overwrites the three pointers. Earlier pairs stay in the
        // scene and in the match data.
        thrower = &Spawn(1, {0, 0, 0});
        target = &Spawn(2, {0, 0, distance});
        ball = &GiveBall(*thrower);
        thrower->Target = target;
    }
    // Whether a shot's hand faced straight at the target raised by 1.25.
    static bool IsExact(const Shot& shot) {
        glm::vec3 exact = shot.targetPosition - shot.handPosition + glm::vec3(0, 1.25f, 0);
        // Above 0.99999 the two directions differ by less than about 0.26 degrees, which 8 units
        // away is under 0.04 to the side.
        return glm::dot(glm::normalize(exact), shot.handForward) > 0.99999f;
    }

    UnitBase* thrower = nullptr;
    UnitBase* target = nullptr;
    BallBase* ball = nullptr;
};

TEST_F(AICombatStatesTest, TheThrowLeavesAfterTheWindUpAimedAtTheTargetAndTheHandIsRestored) {
    Duel(6);
    game->AIAccuracyPercent = 100;
    glm::quat handAtBuild = thrower->BallPositionInHeand->Rotation();
    Switch(*thrower, PersonStates::ShootBallToTarget);
    EXPECT_TRUE(thrower->Animator->GetBool("Throw"));
    // 11 frames are 0.183 s, just short of the wind-up. The 12th reaches 0.2 s, and the limit of 3
    // leaves room for rounding in the summed frame times. FramesUntil returns 4 if no shot comes
    // at all.
    Frames(11);
    EXPECT_TRUE(shotsFired.empty()) << "0.2 s of wind-up first";
    int frames = FramesUntil([&] { return !shotsFired.empty(); }, 3);
    ASSERT_LE(frames, 3);
    const Shot& shot = shotsFired.front();
    EXPECT_EQ(shot.ball, ball);
    EXPECT_EQ(shot.thrower, thrower);
    EXPECT_TRUE(IsExact(shot)) << "looks along the target raised by 1.25 relative to the hand";

    EXPECT_NE(StateOf(*thrower), PersonStates::ShootBallToTarget)
        << "on to FindFreeBall in the same frame";
    EXPECT_FALSE(thrower->Animator->GetBool("Throw"));
    EXPECT_FALSE(thrower->Animator->GetBool("Has Ball"));
    glm::quat after = thrower->BallPositionInHeand->Rotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(glm::dot(after, handAtBuild)), 0.99999f) << "the hand turns back";
}

TEST_F(AICombatStatesTest, AccuracyDecidesHowManyThrowsMissAndMissesStayWithinFiveUnits) {
    Duel(8);
    struct Case {
        float accuracy;
        int expectedExact;  // of 200
        int tolerance;
    };
    // At 70 percent the count of exact throws spreads by about 6.5 around 140, so 25 is nearly
    // four standard deviations. At 100 and at 0 chance plays no part and the count must match to
    // the throw.
    for (Case c : {Case{70, 140, 25}, Case{100, 200, 0}, Case{0, 0, 0}}) {
        game->AIAccuracyPercent = c.accuracy;
        shotsFired.clear();
        for (int i = 0; i < 200; ++i) {
            // The states that follow a throw may change the target and the ball in hand, so both
            // are put back before the next one.
            thrower->Target = target;
            thrower->BallInHand = ball;
            Switch(*thrower, PersonStates::ShootBallToTarget);
            FramesUntil([&] { return shotsFired.size() > static_cast<std::size_t>(i); }, 20);
        }
        ASSERT_EQ(shotsFired.size(), 200u);
        int exact = 0;
        for (const Shot& shot : shotsFired) {
            if (IsExact(shot)) {
                ++exact;
                continue;
            }
            // The error moves the aimed-at point across the ground plane by
            // at most 5 on x and on z; its height stays.
            glm::vec3 aim = shot.targetPosition - shot.handPosition + glm::vec3(0, 1.25f, 0);
            // The hand's forward vector has lost its length, but the height of the aimed-at point
            // is known, so stretching the vector to that height finds the point again. With aim
            // (0, 0.5, 8) and an error of 3 on x and -2 on z, forward is about (0.446, 0.074,
            // 0.892), the factor about 6.73, and the result (3, 0.5, 6).
            glm::vec3 along = shot.handForward * (aim.y / shot.handForward.y);
            EXPECT_LE(std::abs(along.x - aim.x), 5.001f);
            EXPECT_LE(std::abs(along.z - aim.z), 5.001f);
        }
        EXPECT_NEAR(exact, c.expectedExact, c.tolerance) << "accuracy " << c.accuracy;
    }
}

TEST_F(AICombatStatesTest, AHitDuringTheWindUpStopsTheThrowAndTheBallStaysInHand) {
    Duel(6);
    glm::quat handAtBuild = thrower->BallPositionInHeand->Rotation();
    Switch(*thrower, PersonStates::ShootBallToTarget);
    Frames(5);
    Switch(*thrower, PersonStates::Fallen);
    // Half a second is well past the 0.2 s wind-up, so a throw still pending after the fall would
    // show up here.
    Frames(30);
    EXPECT_TRUE(shotsFired.empty());
    EXPECT_EQ(thrower->BallInHand.Get(), ball);
    EXPECT_EQ(ball->CurrentUnit.Get(), thrower);
    EXPECT_FALSE(thrower->Animator->GetBool("Throw"));
    // The animator flag is cleared although BallInHand is still set, so the two must not be taken
    // for the same thing after an interrupted throw.
    EXPECT_FALSE(thrower->Animator->GetBool("Has Ball"));
    EXPECT_GT(std::abs(glm::dot(thrower->BallPositionInHeand->Rotation(), handAtBuild)), 0.99999f);
    EXPECT_EQ(StateOf(*thrower), PersonStates::Fallen);
}

TEST_F(AICombatStatesTest, NothingIsThrownWhenTheBallIsGoneOrTheTargetCannotBeHit) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool keepsBall;
    };
    // The lambdas capture this, not the characters, so each one acts on the pair that Duel has
    // just made. The last case changes the target's own team number but leaves it listed under
    // team 2 in UnitsInTeam.
    std::vector<Case> cases{
        {"the ball went back to the pool", [this] { ball->GetSceneObject().SetActive(false); },
         false},
        {"the ball is another character's now",
         [this] {
             ball->CurrentUnit = &Spawn(1, {5, 0, 0});
         },
         false},
        {"the target lies down", [this] { Switch(*target, PersonStates::Fallen); }, true},
        {"the target joined the thrower's team", [this] { target->SetTeamID(1); }, true},
    };
    for (const Case& c : cases) {
        Duel(6);
        Switch(*thrower, PersonStates::ShootBallToTarget);
        // The spoiling comes 0.05 s into the wind-up, and 18 frames in all carry the check past
        // the moment of the throw.
        Frames(3);
        c.spoil();
        Frames(15);
        EXPECT_TRUE(shotsFired.empty()) << c.what;
        EXPECT_NE(StateOf(*thrower), PersonStates::ShootBallToTarget)
            << c.what << ": the state moves on";
        EXPECT_EQ(thrower->BallInHand.Get() == ball, c.keepsBall) << c.what;
        shotsFired.clear();
    }
}

TEST_F(AICombatStatesTest, TheFallClockWaitsForTheBattleThenTheCharacterGetsUpWhereItLies) {
    UnitBase& unit = Spawn(1, {3, 0, 2});
    Frames(10);
    Platform::Transform& chest = unit.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform();
    float standing = chest.Position().y;
    // This walk is set so that the end of the test can tell whether it survives the fall.
    unit.NavMeshAgent->SetDestination({-15, 0, -15});
    // Knocked over with a push, so the body lands away from where it stood.
    Switch(unit, PersonStates::Fallen);
    // The push has to follow the switch, which is what makes the bones non-kinematic.
    for (auto& bone : unit.RegdollBones) bone->SetLinearVelocity({4, 0, 0});
    EXPECT_TRUE(unit.Fallen);
    EXPECT_TRUE(unit.WowEffect->IsPlaying());
    EXPECT_TRUE(unit.SouilOut->IsPlaying());
    EXPECT_FALSE(unit.Animator->Enabled());
    EXPECT_FALSE(unit.NavMeshAgent->Enabled());
    for (auto& bone : unit.RegdollBones) EXPECT_FALSE(bone->IsKinematic());

    // Before the battle the character stays down, however long.
    Frames(300);
    // 300 frames are five seconds, more than the three a fall takes in battle, so time spent
    // before the battle must not count.
    EXPECT_EQ(StateOf(unit), PersonStates::Fallen);
    EXPECT_FALSE(unit.SouilIn->IsPlaying());
    EXPECT_LT(chest.Position().y, 0.6f) << "the ragdoll really lies on the floor";
    // The mean of the bone positions stands for the place of the body. It is taken now because the
    // bones follow the animation again once the character is up.
    glm::vec3 lying{0};
    for (auto& bone : unit.RegdollBones) lying += bone->GetTransform().Position();
    lying /= static_cast<float>(unit.RegdollBones.size());
    ASSERT_GT(glm::distance(glm::vec2(lying.x, lying.z), glm::vec2(3, 2)), 0.5f)
        << "the push moved the body";

    game->StartToBattle = true;
    int souilIn = FramesUntil([&] { return unit.SouilIn->IsPlaying(); }, 200);
    EXPECT_NEAR(souilIn, 120, 1) << "two seconds of battle time";
    // The anchor is read in the frame the effect starts, before the chest can move on.
    glm::vec3 anchor = chest.Position() + glm::vec3(0, 0.5f, 0);
    EXPECT_LT(glm::distance(unit.SouilIn->GetTransform().Position(), anchor), 0.05f);
    int up = FramesUntil([&] { return StateOf(unit) != PersonStates::Fallen; }, 200);
    // The second count starts where the first stopped, so the sum is the whole time since the
    // battle began: about 120 + 60 frames.
    EXPECT_NEAR(souilIn + up, 180, 1) << "up at three seconds";

    EXPECT_FALSE(unit.Fallen);
    for (auto& bone : unit.RegdollBones) EXPECT_TRUE(bone->IsKinematic());
    EXPECT_TRUE(unit.Animator->Enabled());
    EXPECT_TRUE(unit.NavMeshAgent->IsActiveAndEnabled());
    glm::vec3 root = unit.GetTransform().Position();
    EXPECT_LT(glm::distance(glm::vec2(root.x, root.z), glm::vec2(lying.x, lying.z)), 0.3f)
        << "it stands up where the body lies, not where it fell from";
    EXPECT_FALSE(unit.NavMeshAgent->hasPath()) << "the walk before the hit is forgotten";
    Frames(30);
    // The half second before this lets the animator bring the bones back from the lying pose.
    EXPECT_NEAR(chest.Position().y, standing, 0.15f) << "standing again";
    EXPECT_TRUE(unit.NavMeshAgent->isOnNavMesh());
    EXPECT_GT(glm::distance(unit.NavMeshAgent->destination(), glm::vec3(-15, 0, -15)), 1.0f);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(AICombatStatesTest,
       AWanderHeadsForTheWallsItsRaysFindAndLastsOneAndAHalfToThreeAndAHalfSeconds) {
    // With nothing around for the rays to hit, the first wander heads for
    // the world origin.
    UnitBase& lonely = Spawn(1, {-16, 0, 16});
    Switch(lonely, PersonStates::RunAwayFromEnemyWithBall);
    Frames(1);
    EXPECT_LT(glm::length(lonely.NavMeshAgent->destination()), 0.5f);

    // A ring of walls 10 away: every point chosen lies on one, at the
    // character's height.
    for (int side = 0; side < 4; ++side) {
        SceneObject& wall = scene.CreateObject("Wall");
        // Sides 0 to 3 stand at +z, +x, -z and -x. Each is 24 long, more than the 20 between
        // opposite walls, so the corners are closed, and 0.5 thick, so its inner face is 9.75 from
        // the centre.
        float angle = glm::half_pi<float>() * static_cast<float>(side);
        wall.GetTransform().SetPosition({10 * std::sin(angle), 1.5f, 10 * std::cos(angle)});
        wall.GetTransform().SetRotation(glm::angleAxis(angle, glm::vec3(0, 1, 0)));
        wall.GetTransform().SetLocalScale({24, 3, 0.5f});
        wall.AddComponent<Platform::BoxCollider>();
    }
    // A ball of the team outside the walls: when a visit ends, FindFreeBall
    // sends the character for it, which shows the end of the visit.
    config.ChanceMovingToFreeBall = 100;
    UnitBase& unit = Spawn(1, {0, 0, 0});
    AddSpawner(1, {16, 0, 16});
    Frames(1);
    // It is of team 1 as well and could otherwise go for the same ball.
    Switch(lonely, PersonStates::Idle);
    std::vector<int> visits;
    for (int visit = 0; visit < 12; ++visit) {
        Switch(unit, PersonStates::RunAwayFromEnemyWithBall);
        EXPECT_EQ(unit.Animator->GetFloat("Move"), 1.0f);
        Frames(1);
        glm::vec3 point = unit.NavMeshAgent->destination();
        // On a square ring the larger coordinate is the distance to the wall, whichever side was
        // hit: (9.75, 3) and (-4, -9.75) both give 9.75.
        float reach = std::max(std::abs(point.x), std::abs(point.z));
        EXPECT_NEAR(reach, 9.75f, 0.8f) << "on a wall (the mesh keeps the agent clear of it)";
        // The added 1 is the frame already run to read the destination. A visit that never ends
        // gives 302 and fails the upper bound.
        visits.push_back(
            FramesUntil([&] { return StateOf(unit) != PersonStates::RunAwayFromEnemyWithBall; },
                        300) +
            1);
    }
    for (int frames : visits) {
        // 1.5 s and 3.5 s are 90 and 210 frames, with one more allowed at the top for rounding.
        EXPECT_GE(frames, 90);
        EXPECT_LE(frames, 211);
    }
    // Equal extremes would mean that all twelve visits lasted the same, so the length would not be
    // drawn anew.
    EXPECT_NE(*std::min_element(visits.begin(), visits.end()),
              *std::max_element(visits.begin(), visits.end()));
}

}  // namespace
}  // namespace Arena::AITest
