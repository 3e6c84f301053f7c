/*
 * Walks NavMeshAgent components over small generated floors and checks how they plan, steer, stop
 * and recover. A test lays out sources in a Scene, has the Navigation service build a mesh from
 * them, adds agents and steps the scene, then reads position, velocity and path state. Agents on
 * the mesh live in a Detour crowd, which some tests inspect directly, finding an agent by the
 * component pointer kept in its user data. Build may come before or after the agents are added,
 * but an agent can take a destination only once it stands on a built mesh.
 */
#include <gtest/gtest.h>
#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavTestScene.h"

namespace {

using namespace Platform;
using namespace NavTest;

glm::vec3 PositionOf(const NavMeshAgent& agent) {
    return agent.GetTransform().Position();
}

// A 20 x 20 floor, built.
class AgentOnFloor : public ::testing::Test {
protected:
    // Kept apart from SetUp so that a test can place obstacles or agents first, as the mesh is
    // made from the sources present at the call. A failed ASSERT ends only this helper, not the
    // test that called it.
    void Build() { ASSERT_TRUE(navigation.Build()); }
    void SetUp() override { AddFloor(scene); }
    Scene scene;
    // Declared after the scene because it is initialised from it. The scene owns the service.
    Navigation& navigation = scene.GetService<Navigation>();
};

// --- Walking to a destination ----------------------------------------------

class AgentAroundWall : public AgentOnFloor {
protected:
    // A wall from x = -5 to 5 across z = 0, 2 units tall.
    void SetUp() override {
        // The order matters: floor, then wall, then mesh. A wall added after Build would be
        // missing from the mesh.
        AgentOnFloor::SetUp();
        AddObstacle(scene, {0, 0, 0}, {10, 2, 1});
        Build();
    }
};

TEST_F(AgentAroundWall, ReachesADestinationBehindTheWallWithoutCrossingIt) {
    NavMeshAgent& agent = AddAgent(scene, {0, 0, -5});
    ASSERT_TRUE(agent.isOnNavMesh());
    const glm::vec3 goal{0, 0, 5};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.hasPath()) << "a destination counts as a path while it is planned";

    // RunUntil evaluates the condition as it steps, so the expectations inside it check the whole
    // walk and not only its end.
    bool reached = RunUntil(scene, 20.0f, [&] {
        glm::vec3 p = PositionOf(agent);
        // The wall's footprint, 10 by 1 around the origin. Being beyond either limit on its own is
        // fine.
        EXPECT_FALSE(std::abs(p.x) < 5.0f && std::abs(p.z) < 0.5f)
            << "inside the wall at " << p.x << ", " << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.05f) << "feet on the floor";
        return FlatDistance(p, goal) < 0.1f;
    });
    ASSERT_TRUE(reached) << "stopped at " << PositionOf(agent).x << ", " << PositionOf(agent).z;
    EXPECT_NEAR(agent.destination().x, goal.x, 1e-3f);
    EXPECT_NEAR(agent.destination().z, goal.z, 1e-3f);
    // The height gets a wider tolerance than x and z because it comes from the mesh, which Recast
    // builds from cells of limited height.
    EXPECT_NEAR(agent.destination().y, 0.0f, 0.03f);
    EXPECT_LT(agent.remainingDistance(), 0.2f);
}

TEST_F(AgentAroundWall, RemainingDistanceFollowsThePathNotTheStraightLine) {
    // The straight line to the destination is 6 units long and goes through the wall, so a
    // distance measured that way would fail the bound of 12 below.
    NavMeshAgent& agent = AddAgent(scene, {0, 0, -3});
    ASSERT_TRUE(agent.SetDestination({0, 0, 3}));
    // Gives the planner time to finish, so that the distance is read from a real path.
    StepFor(scene, 0.1f);
    // Around either end of the wall: at least 2 * sqrt(5.6^2 + 3^2).
    EXPECT_GT(agent.remainingDistance(), 12.0f);
    agent.ResetPath();
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

// The AI asks for its destination every frame: asking again for the one
// being walked to must not start planning anew, and must not lose it.
TEST_F(AgentAroundWall, AskingAgainForTheSameDestinationKeepsThePlannedPath) {
    NavMeshAgent& agent = AddAgent(scene, {0, 0, -5});
    const glm::vec3 goal{0, 0, 5};
    ASSERT_TRUE(agent.SetDestination(goal));
    StepFor(scene, 0.1f);
    ASSERT_FALSE(agent.pathPending());
    // The only agent takes the crowd's first slot. The user data check on the next line confirms
    // it before the slot is relied upon.
    const dtCrowdAgent& crowdAgent = *navigation.DetourCrowd()->getAgent(0);
    ASSERT_EQ(crowdAgent.params.userData, &agent);
    bool reached = RunUntil(scene, 20.0f, [&] {
        EXPECT_TRUE(agent.SetDestination(goal));
        EXPECT_FALSE(agent.pathPending()) << "planning again";
        // The same fact seen from Detour's side: a fresh request would take the target out of the
        // valid state while it is being planned.
        EXPECT_EQ(crowdAgent.targetState, DT_CROWDAGENT_TARGET_VALID);
        return FlatDistance(PositionOf(agent), goal) < 0.1f;
    });
    EXPECT_TRUE(reached);

    // Another destination is planned; after a reset or a teleport the same
    // one is asked for anew.
    const glm::vec3 back{3, 0, -5};
    ASSERT_TRUE(agent.SetDestination(back));
    EXPECT_TRUE(agent.pathPending());
    StepFor(scene, 0.1f);
    // The reset has to clear the remembered destination too. Otherwise the next request for the
    // same point would look like a repeat and be skipped, leaving the agent without a path.
    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    ASSERT_TRUE(agent.SetDestination(back));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(
        RunUntil(scene, 20.0f, [&] { return FlatDistance(PositionOf(agent), back) < 0.1f; }));
}

// A chaser asks every frame for where its quarry is now: the end of its
// path follows the quarry instead of the path being planned anew each time,
// and the chaser still walks around the wall and catches up.
TEST_F(AgentAroundWall, ADestinationMovingALittleAtATimeIsFollowedWithoutPlanningAgain) {
    NavMeshAgent& agent = AddAgent(scene, {0, 0, -5});
    glm::vec3 quarry{-8, 0, 4};
    ASSERT_TRUE(agent.SetDestination(quarry));
    StepFor(scene, 0.1f);
    // Counts the asks that left a path pending against all asks made.
    int plans = 0, asks = 0;
    bool caught = RunUntil(scene, 20.0f, [&] {
        glm::vec3 p = PositionOf(agent);
        EXPECT_FALSE(std::abs(p.x) < 5.0f && std::abs(p.z) < 0.5f)
            << "inside the wall at " << p.x << ", " << p.z;
        // From -8 to 8 at 0.03 a step takes 534 steps, so planning on each ask would give several
        // hundred plans against the limit of 30.
        if (quarry.x < 8.0f) quarry.x += 0.03f;  // slower than the chaser
        EXPECT_TRUE(agent.SetDestination(quarry));
        ++asks;
        if (agent.pathPending()) ++plans;
        // The chase counts as finished only when the quarry has reached its last place, so an
        // early meeting cannot cut it short.
        return quarry.x >= 8.0f && FlatDistance(p, quarry) < 0.2f;
    });
    ASSERT_TRUE(caught) << "stopped at " << PositionOf(agent).x << ", " << PositionOf(agent).z;
    // One plan per unit or so the quarry moves, not one per ask.
    EXPECT_LT(plans, 30) << "of " << asks << " asks";
    EXPECT_NEAR(agent.destination().x, quarry.x, 1e-3f);
    EXPECT_NEAR(agent.destination().z, quarry.z, 1e-3f);
}

TEST_F(AgentOnFloor, FacesAlongItsWalkUnlessUpdateRotationIsOff) {
    Build();
    for (bool updateRotation : {true, false}) {
        SCOPED_TRACE(updateRotation ? "updateRotation" : "fixed rotation");
        NavMeshAgent& agent = AddAgent(scene, {-6, 0, 0});
        agent.updateRotation = updateRotation;
        ASSERT_TRUE(agent.SetDestination({6, 0, 0}));  // along +X; the object starts facing +Z
        StepFor(scene, 1.5f);
        glm::vec3 forward = agent.GetTransform().Forward();
        if (updateRotation) {
            // A dot product above 0.99 means within about 8 degrees of +X.
            EXPECT_GT(glm::dot(forward, glm::vec3(1, 0, 0)), 0.99f);
            EXPECT_NEAR(forward.y, 0.0f, 1e-4f) << "stays upright";
        } else {
            // With rotation off the object must keep its first heading. 0.9999 allows less than
            // one degree.
            EXPECT_GT(glm::dot(forward, glm::vec3(0, 0, 1)), 0.9999f);
        }
        // Removed at once, so the second round starts from the same spot on an empty floor.
        scene.DestroyNow(agent.GetSceneObject());
    }
}

TEST_F(AgentOnFloor, StopsAtTheStoppingDistanceAndKeepsItsPath) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, 0});
    agent.stoppingDistance = 2.0f;
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    StepFor(scene, 8.0f);
    float left = FlatDistance(PositionOf(agent), {4, 0, 0});
    // The agent should halt 2 units short. The band is wider on the near side because braking
    // carries it a little past that distance.
    EXPECT_GT(left, 1.7f);
    EXPECT_LT(left, 2.1f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(glm::length(agent.velocity()), 1e-4f);
}

TEST_F(AgentOnFloor, DestinationFarFromAnyMeshIsRefusedAndTheOldOneKept) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {0, 0, 0});
    ASSERT_TRUE(agent.SetDestination({5, 0, 5}));
    // One point is 30 units beyond the floor's edge and the other 10 above it. Neither has mesh
    // near enough to snap to, and a refusal must leave the earlier destination alone.
    EXPECT_FALSE(agent.SetDestination({0, 0, 40}));
    EXPECT_FALSE(agent.SetDestination({0, 10, 0}));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.destination().x, 5.0f, 1e-3f);
    // Beside the floor's edge, within the search box: snapped onto the mesh.
    ASSERT_TRUE(agent.SetDestination({10.5f, 0, 0}));
    // The floor ends at 10 and the mesh keeps some clearance inside that edge, so the snapped
    // point has to lie below 10.
    EXPECT_LT(agent.destination().x, 10.0f);
}

// --- Holding still ---------------------------------------------------------

struct HoldCase {
    const char* name;
    // Plain function pointers are enough, because the lambdas in the table capture nothing and
    // convert to them.
    void (*hold)(NavMeshAgent&);
    void (*release)(NavMeshAgent&);
};

class AgentHeld : public AgentOnFloor, public ::testing::WithParamInterface<HoldCase> {};

// Holding must not drift (no coasting on the old velocity) and must keep the
// destination, so that releasing walks on to it.
TEST_P(AgentHeld, StaysExactlyPutOnItsPathAndWalksOnWhenReleased) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, -6});
    const glm::vec3 goal{6, 0, 6};
    ASSERT_TRUE(agent.SetDestination(goal));
    StepFor(scene, 0.6f);
    ASSERT_GT(glm::length(agent.velocity()), 1.0f) << "walking at speed before the hold";

    GetParam().hold(agent);
    // One frame lets the hold take effect before the reference position is taken. From there on
    // even a tiny drift counts as a failure.
    scene.Frame(FrameTime);
    glm::vec3 heldAt = PositionOf(agent);
    StepFor(scene, 2.0f);
    EXPECT_LT(glm::distance(PositionOf(agent), heldAt), 1e-5f);
    EXPECT_LT(glm::length(agent.velocity()), 1e-6f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.destination().x, goal.x, 1e-3f);

    // Only the speed or the flag is put back and no destination is set again, so arriving proves
    // that the old one survived the hold.
    GetParam().release(agent);
    EXPECT_TRUE(
        RunUntil(scene, 10.0f, [&] { return FlatDistance(PositionOf(agent), goal) < 0.1f; }));
}

// The last argument turns the case name into part of the test name, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Holds, AgentHeld,
    ::testing::Values(HoldCase{"SpeedZero", [](NavMeshAgent& a) { a.speed = 0.0f; },
                               [](NavMeshAgent& a) { a.speed = NavMeshAgent::DefaultSpeed; }},
                      HoldCase{"IsStopped", [](NavMeshAgent& a) { a.isStopped = true; },
                               [](NavMeshAgent& a) { a.isStopped = false; }}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST_F(AgentOnFloor, ResetPathStopsAtOnceAndForgetsTheDestination) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    StepFor(scene, 1.0f);
    agent.ResetPath();
    // Read straight after the reset with no frame between, so any leftover velocity would show in
    // the next second.
    glm::vec3 stoppedAt = PositionOf(agent);
    StepFor(scene, 1.0f);
    EXPECT_LT(glm::distance(PositionOf(agent), stoppedAt), 1e-4f) << "coasted";
    EXPECT_FALSE(agent.hasPath());
    // Without a path the agent reports its own position as its destination.
    EXPECT_EQ(agent.destination(), PositionOf(agent));
}

// --- Relative moves --------------------------------------------------------

struct MoveCase {
    const char* name;
    float speed;
    // Tells whether the agent also has somewhere to go. Relative moves must neither create a path
    // nor drop an existing one.
    bool withDestination;
};

class AgentMove : public AgentOnFloor, public ::testing::WithParamInterface<MoveCase> {
protected:
    // A wall whose face is at x = 2; the mesh keeps 0.6 away from it.
    void SetUp() override {
        AgentOnFloor::SetUp();
        // One unit wide around x = 2.5, so the face is at 2 and the mesh ends at about 1.4. Its
        // length reaches from z = -8 to 8, more than the slide below needs.
        AddObstacle(scene, {2.5f, 0, 0}, {1, 2, 16});
        Build();
    }
};

TEST_P(AgentMove, SlidesAlongTheWallAndStaysOnTheMesh) {
    NavMeshAgent& agent = AddAgent(scene, {0, 0, -3});
    agent.speed = GetParam().speed;
    // Away from the wall. The case that uses it has speed 0, so the movement seen comes from Move
    // alone.
    const glm::vec3 goal{-5, 0, -5};
    if (GetParam().withDestination) {
        ASSERT_TRUE(agent.SetDestination(goal));
    }
    scene.Frame(FrameTime);

    // Diagonally into the wall: x is stopped by it, z slides on.
    glm::vec3 before = PositionOf(agent);
    ASSERT_TRUE(agent.Move({0.1f, 0, 0.1f}));
    EXPECT_GT(PositionOf(agent).z, before.z + 0.05f)
        << "the object moves at once, not at the next step";
    // Starts at 1 because one move has already been made. Sixty moves ask for 6 units along each
    // axis: z could go from -3 to 3, while x has to stop near 1.4.
    for (int i = 1; i < 60; ++i) {
        ASSERT_TRUE(agent.Move({0.1f, 0, 0.1f}));
        scene.Frame(FrameTime);
    }
    glm::vec3 p = PositionOf(agent);
    EXPECT_LE(p.x, 1.45f) << "through the wall";
    EXPECT_GT(p.x, 1.2f) << "pressed against the wall";
    EXPECT_GT(p.z, 2.5f) << "slid along it";
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_TRUE(agent.isOnNavMesh());
    NavMeshHit hit;
    // A search radius of only 0.05 shows that the position itself is on the mesh, not merely near
    // it.
    EXPECT_TRUE(navigation.SamplePosition(p, 0.05f, hit));
    EXPECT_EQ(agent.hasPath(), GetParam().withDestination);
    if (GetParam().withDestination) {
        EXPECT_NEAR(agent.destination().x, goal.x, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, AgentMove,
                         ::testing::Values(MoveCase{"Walking", NavMeshAgent::DefaultSpeed, false},
                                           MoveCase{"SpeedZero", 0.0f, false},
                                           MoveCase{"SpeedZeroKeepsDestination", 0.0f, true}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AgentOnFloor, MoveStopsAtTheFloorEdge) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {8, 0, 0});
    // Asks for x = 13. The floor ends at 10 and the mesh 0.6 before that, so the agent stops at
    // about 9.4, and the bounds allow for the mesh's coarseness.
    ASSERT_TRUE(agent.Move({5, 0, 0}));
    EXPECT_LE(PositionOf(agent).x, 9.45f);
    EXPECT_GT(PositionOf(agent).x, 9.0f);
    EXPECT_TRUE(agent.isOnNavMesh());
}

// --- Joining, leaving, teleporting ----------------------------------------

TEST_F(AgentOnFloor, DisableMoveEnableTeleportsAndKeepsTheDestination) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {0, 0, 0});
    const glm::vec3 goal{6, 0, 6};
    ASSERT_TRUE(agent.SetDestination(goal));
    StepFor(scene, 0.5f);

    // Disabling takes the agent out of the crowd, so the crowd no longer has a say in its
    // position. The component keeps the destination and asks for it again once it is enabled at
    // the new place.
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(navigation.ActiveAgentCount(), 0);
    agent.GetTransform().SetPosition({-7, 0, -7});
    agent.SetEnabled(true);
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(navigation.ActiveAgentCount(), 1);
    scene.Frame(FrameTime);
    EXPECT_LT(FlatDistance(PositionOf(agent), {-7, 0, -7}), 0.1f) << "starts from where it was put";
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(
        RunUntil(scene, 10.0f, [&] { return FlatDistance(PositionOf(agent), goal) < 0.1f; }));
}

TEST_F(AgentOnFloor, SettingThePositionOfAnEnabledAgentMovesTheAgent) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {0, 0, 0});
    scene.Frame(FrameTime);
    // The crowd holds its own copy of the position. A transform changed from outside has to win
    // over that copy, or the next step would write the old place back.
    agent.GetTransform().SetPosition({5, 0, -5});
    StepFor(scene, 0.5f);
    EXPECT_LT(FlatDistance(PositionOf(agent), {5, 0, -5}), 1e-3f) << "pulled back to the old spot";
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(AgentOnFloor, AgentEnabledBeforeTheMeshJoinsWhenItIsBuilt) {
    NavMeshAgent& agent = AddAgent(scene, {3, 0, 3});
    EXPECT_FALSE(agent.isOnNavMesh());
    // Without a mesh the calls refuse by returning false, so callers have to check the result.
    EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
    EXPECT_FALSE(agent.Move({1, 0, 0}));
    scene.Frame(FrameTime);  // stepping without a mesh is harmless
    Build();
    // Building alone brings the waiting agent in. No further frame and no disabling and enabling
    // is needed.
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({0, 0, 0}));
}

TEST_F(AgentOnFloor, RebuildingReinsertsAgentsWithTheirDestinations) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, 0});
    const glm::vec3 goal{6, 0, 0};
    ASSERT_TRUE(agent.SetDestination(goal));
    StepFor(scene, 0.5f);
    glm::vec3 before = PositionOf(agent);

    // Placed beside the straight route along z = 0, so the mesh changes but the way to the goal
    // stays open.
    AddObstacle(scene, {3, 0, -3}, {1, 1, 1});
    Build();
    // The agent has to move over to the new mesh, not be added a second time, so the count stays
    // at 1.
    EXPECT_EQ(navigation.ActiveAgentCount(), 1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.hasPath());
    scene.Frame(FrameTime);
    // Allows for one frame of walking and for a small shift when the agent is placed on the new
    // mesh.
    EXPECT_LT(FlatDistance(PositionOf(agent), before), 0.2f);
    EXPECT_TRUE(
        RunUntil(scene, 10.0f, [&] { return FlatDistance(PositionOf(agent), goal) < 0.1f; }));
}

TEST(AgentOffMesh, ReportsNotOnTheMeshStaysPutAndJoinsOnceMovedOntoIt) {
    // Three ways to miss the mesh: beyond the floor's edge, too high and too low. The last two
    // have floor or obstacle at the same x and z, so height has to count as well.
    const glm::vec3 offMesh[] = {
        {0, 0, 30}, {0, 1, 0} /* on the obstacle's top */, {3, -3, 3} /* under the floor */};
    for (const glm::vec3& start : offMesh) {
        SCOPED_TRACE(testing::Message() << start.x << ", " << start.y << ", " << start.z);
        Scene scene;
        AddFloor(scene);
        AddObstacle(scene, {0, 0, 0}, {3, 1, 3});
        ASSERT_TRUE(scene.GetService<Navigation>().Build());
        NavMeshAgent& agent = AddAgent(scene, start);

        EXPECT_FALSE(agent.isOnNavMesh());
        EXPECT_TRUE(agent.IsActiveAndEnabled()) << "still an enabled component";
        EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
        EXPECT_FALSE(agent.Move({1, 0, 0}));
        EXPECT_FALSE(agent.hasPath());
        StepFor(scene, 0.5f);
        // Exact equality: an agent off the mesh must not be nudged or snapped towards it.
        EXPECT_EQ(PositionOf(agent), start);

        // Moving the object is enough. The agent stays enabled throughout and joins during the
        // next frame.
        agent.GetTransform().SetPosition({6, 0, 6});
        scene.Frame(FrameTime);
        EXPECT_TRUE(agent.isOnNavMesh());
    }
}

TEST_F(AgentOnFloor, DestroyingTheObjectRemovesTheAgentFromTheCrowd) {
    Build();
    NavMeshAgent& now = AddAgent(scene, {-3, 0, 0}, "DestroyedNow");
    NavMeshAgent& later = AddAgent(scene, {3, 0, 0}, "DestroyedLater");
    ASSERT_TRUE(later.SetDestination({3, 0, 6}));
    EXPECT_EQ(navigation.ActiveAgentCount(), 2);
    // DestroyNow frees the crowd slot at once, while Destroy further down is given a frame to take
    // effect.
    scene.DestroyNow(now.GetSceneObject());
    EXPECT_EQ(navigation.ActiveAgentCount(), 1);
    scene.Destroy(later.GetSceneObject());
    scene.Frame(FrameTime);
    EXPECT_EQ(navigation.ActiveAgentCount(), 0);
    StepFor(scene, 0.5f);  // no step touches the dead agents

    NavMeshAgent& fresh = AddAgent(scene, {0, 0, 0});
    EXPECT_TRUE(fresh.isOnNavMesh()) << "a freed slot is reused";
    EXPECT_FALSE(fresh.hasPath()) << "nothing inherited from the slot's last agent";
}

TEST_F(AgentOnFloor, DeactivatingTheObjectTakesTheAgentOffLikeDisabling) {
    Build();
    NavMeshAgent& agent = AddAgent(scene, {0, 0, 0});
    agent.GetSceneObject().SetActive(false);
    EXPECT_EQ(navigation.ActiveAgentCount(), 0);
    // While the object is inactive its transform can be set freely, and the agent rejoins from
    // wherever it then stands.
    agent.GetTransform().SetPosition({4, 0, 4});
    agent.GetSceneObject().SetActive(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    scene.Frame(FrameTime);
    EXPECT_LT(FlatDistance(PositionOf(agent), {4, 0, 4}), 0.1f);
}

TEST_F(AgentOnFloor, AFullCrowdReportsTheAgentLeftOut) {
    Build();
    // Fills the crowd in rows of 16, spaced 1.2 apart. The remainder gives the column and the
    // whole-number division the row: agent 17 stands at (-7.8, -7.8), and the last column is at x
    // = 9, still on the mesh.
    for (int i = 0; i < Navigation::MaxAgents; ++i)
        AddAgent(scene, {-9.0f + 1.2f * static_cast<float>(i % 16), 0,
                         -9.0f + 1.2f * static_cast<float>(i / 16)});
    std::vector<std::string> errors;
    // Added only after the crowd is full, so that just the extra agent's error is collected. It is
    // removed again before the checks, because the lambda refers to the local vector.
    int id = Log::AddListener([&](Log::Level level, std::string_view, std::string_view text) {
        if (level == Log::Level::Error) errors.emplace_back(text);
    });
    NavMeshAgent& extra = AddAgent(scene, {0, 0, 0}, "Extra");
    Log::RemoveListener(id);
    EXPECT_FALSE(extra.isOnNavMesh());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[Extra]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("full"), std::string::npos) << errors[0];
    // The agent left out must not push out one that is already in.
    EXPECT_EQ(navigation.ActiveAgentCount(), Navigation::MaxAgents);
}

// --- Neighbours --------------------------------------------------------------

struct NeighbourCase {
    const char* name;
    float range;
    // The smaller of this cap and the number of agents within range decides the outcome.
    int cap;
    int steeredAround;  // agents the crowd steers the middle one around
};

class AgentNeighbours : public AgentOnFloor, public ::testing::WithParamInterface<NeighbourCase> {
protected:
    // How many agents the crowd found around `agent` at its last step.
    int Neighbours(const NavMeshAgent& agent) {
        // The slot number is not known here, so the agent is found by its user data. Inactive
        // slots are skipped because they may still hold the data of an agent that has left. An
        // agent that is not in the crowd gives -1, which matches no expected count.
        dtCrowd* crowd = navigation.DetourCrowd();
        for (int i = 0; i < crowd->getAgentCount(); ++i)
            if (crowd->getAgent(i)->active && crowd->getAgent(i)->params.userData == &agent)
                return crowd->getAgent(i)->nneis;
        return -1;
    }
};

TEST_P(AgentNeighbours, TheRangeAndTheCapLimitTheAgentsSteeredAround) {
    const NeighbourCase& c = GetParam();
    NavMeshAgent& middle = AddAgent(scene, {0, 0, 0}, "Middle");
    // Set before Build, so the values are in place when the agent joins the crowd.
    middle.neighbourRange = c.range;
    middle.maxNeighbours = c.cap;
    // Others standing 1, 1.5, 2, 2.5 and 4.5 units away.
    for (glm::vec3 at : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1.5f), glm::vec3(-2, 0, 0),
                         glm::vec3(0, 0, -2.5f), glm::vec3(4.5f, 0, 0)})
        AddAgent(scene, at);
    Build();
    // The crowd gathers neighbours while it steps, so the count means nothing before the first
    // step.
    StepFor(scene, 0.5f);
    EXPECT_EQ(Neighbours(middle), c.steeredAround);
}

const NeighbourCase NeighbourCases[] = {
    {"EveryoneWithinTheDefaultRange", 6.0f, 6, 5},
    {"AShortRange", 2.2f, 6, 3},
    {"ACapOfTwo", 6.0f, 2, 2},
    {"ACapWiderThanTheRange", 1.2f, 2, 1},
    {"ACapOfOne", 6.0f, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, AgentNeighbours, ::testing::ValuesIn(NeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Avoidance quality --------------------------------------------------------

// Two agents of one avoidance quality walking head-on along z = 0 (one a
// little off the line, so they know which way to turn).
struct HeadOn {
    int scored = -1;  // candidate velocities the crowd scored for West in one step
    // Larger than any distance on the floor, whose diagonal is about 28, so the first measurement
    // replaces it.
    float closest = 100.0f;
    bool arrived = false;
};

// Returns early with the defaults if the mesh, a destination or the approach fails. Since arrived
// is then still false, the caller's check fails instead of judging numbers that were never
// measured.
HeadOn WalkHeadOn(ObstacleAvoidanceType type) {
    HeadOn result;
    Scene scene;
    AddFloor(scene);
    Navigation& navigation = scene.GetService<Navigation>();
    NavMeshAgent& west = AddAgent(scene, {-6, 0, 0.05f}, "West");
    NavMeshAgent& east = AddAgent(scene, {6, 0, 0}, "East");
    if (!navigation.Build()) return result;
    // Set before the first step, so the whole approach is walked with the quality under test.
    for (NavMeshAgent* agent : {&west, &east}) agent->obstacleAvoidanceType = type;
    const glm::vec3 westGoal{6, 0, 0.05f}, eastGoal{-6, 0, 0};
    if (!west.SetDestination(westGoal) || !east.SetDestination(eastGoal)) return result;
    // On their way, 5 units apart: well within each other's range.
    if (!RunUntil(scene, 3.0f,
                  [&] { return FlatDistance(PositionOf(west), PositionOf(east)) < 5.0f; }))
        return result;

    // One crowd step watched (Detour records the candidates it scored).
    dtCrowd* crowd = navigation.DetourCrowd();
    dtObstacleAvoidanceDebugData* watched = dtAllocObstacleAvoidanceDebugData();
    // Room for 256 candidate velocities. The count read below cannot exceed this capacity.
    watched->init(256);
    dtCrowdAgentDebugInfo debug{};
    debug.vod = watched;
    // Detour records only the agent with this index. It stays -1 unless West is found among the
    // active slots.
    debug.idx = -1;
    for (int i = 0; i < crowd->getAgentCount(); ++i)
        if (crowd->getAgent(i)->active && crowd->getAgent(i)->params.userData == &west)
            debug.idx = i;
    // Steps the crowd directly instead of through the scene, because this is the call that accepts
    // the debug record.
    crowd->update(1.0f / 60.0f, &debug);
    result.scored = debug.idx >= 0 ? watched->getSampleCount() : -1;
    // Memory from Detour's allocation function has to go back through its matching free function.
    // The sample count is copied out before this.
    dtFreeObstacleAvoidanceDebugData(watched);

    result.arrived = RunUntil(scene, 10.0f, [&] {
        // The minimum is updated whenever the condition is evaluated, so it covers the walk from
        // here to the arrival of both agents.
        result.closest = std::min(result.closest, FlatDistance(PositionOf(west), PositionOf(east)));
        return FlatDistance(PositionOf(west), westGoal) < 0.2f &&
               FlatDistance(PositionOf(east), eastGoal) < 0.2f;
    });
    return result;
}

TEST(AgentAvoidance, BetterQualityScoresMoreVelocitiesAndAnyQualityKeepsClear) {
    // The order matters: from worst to best, because each score is compared with the one before
    // it.
    const ObstacleAvoidanceType qualities[] = {
        ObstacleAvoidanceType::NoObstacleAvoidance,
        ObstacleAvoidanceType::LowQualityObstacleAvoidance,
        ObstacleAvoidanceType::MedQualityObstacleAvoidance,
        ObstacleAvoidanceType::GoodQualityObstacleAvoidance,
        ObstacleAvoidanceType::HighQualityObstacleAvoidance,
    };
    int scoredBelow = -1;
    for (ObstacleAvoidanceType type : qualities) {
        SCOPED_TRACE(static_cast<int>(type));
        HeadOn walk = WalkHeadOn(type);
        EXPECT_TRUE(walk.arrived) << "both reach their destinations";
        if (type == ObstacleAvoidanceType::NoObstacleAvoidance) {
            // Nothing scored: it walks into the other and is pushed round.
            EXPECT_EQ(walk.scored, 0);
            EXPECT_LT(walk.closest, 1.05f) << "radii 0.5 touch at 1";
        } else {
            EXPECT_GT(walk.scored, scoredBelow) << "more than the quality below";
            EXPECT_GT(walk.closest, 1.2f) << "steered clear before touching";
        }
        // After the round without avoidance this is 0, so the lowest real quality has to score at
        // least one velocity.
        scoredBelow = walk.scored;
    }
}

TEST(NavMeshAgentFields, ANeighbourRangeCapOrAvoidanceOutOfBoundsIsAFieldProblem) {
    // The highest valid value. One above it and -1 are the nearest values outside the range.
    constexpr auto High = static_cast<int>(ObstacleAvoidanceType::HighQualityObstacleAvoidance);
    struct Case {
        float range;
        int cap;
        int avoidance;
        // The names are compared as a list, so they have to be reported in this order too.
        std::vector<std::string> fields;
    };
    // The valid rows come first. NaN needs its own row because it compares false with every
    // number, so a plain test for zero or less would let it through. A cap of 6 is accepted and 7
    // is not, the limit Detour sets for an agent's neighbours.
    const Case cases[] = {
        {3.0f, 4, High, {}},
        {3.0f, 4, 0, {}},
        {0.0f, 6, High, {"neighbourRange"}},
        {std::nanf(""), 1, High, {"neighbourRange"}},
        {3.0f, 0, High, {"maxNeighbours"}},
        {3.0f, 7, High, {"maxNeighbours"}},
        {3.0f, 4, -1, {"obstacleAvoidanceType"}},
        {3.0f, 4, High + 1, {"obstacleAvoidanceType"}},
        {-1.0f, -1, 9, {"neighbourRange", "maxNeighbours", "obstacleAvoidanceType"}},
    };
    for (const Case& c : cases) {
        Scene scene;
        NavMeshAgent& agent = AddAgent(scene, {0, 0, 0});
        agent.neighbourRange = c.range;
        agent.maxNeighbours = c.cap;
        agent.obstacleAvoidanceType = static_cast<ObstacleAvoidanceType>(c.avoidance);
        std::vector<FieldProblem> problems;
        // Needs neither floor nor mesh, since the check looks at the agent's own fields.
        agent.CheckFields(problems);
        std::vector<std::string> fields;
        for (const FieldProblem& p : problems) fields.push_back(p.field);
        EXPECT_EQ(fields, c.fields)
            << "range " << c.range << ", cap " << c.cap << ", avoidance " << c.avoidance;
    }
}

// An avoidance number out of range in a file is reported, and the agent
// still walks with the default quality.
TEST_F(AgentOnFloor, AnUnknownAvoidanceQualityWalksWithTheDefault) {
    NavMeshAgent& agent = AddAgent(scene, {-5, 0, 0});
    // Set before Build, so the agent joins the crowd with the unknown value already in place.
    agent.obstacleAvoidanceType = static_cast<ObstacleAvoidanceType>(12);
    Build();
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    EXPECT_TRUE(RunUntil(scene, 5.0f, [&] {
        return FlatDistance(PositionOf(agent), {5, 0, 0}) < 0.1f;
    }));
}

// --- Steering with the characters' settings ---------------------------------

// The characters' agent: a short neighbour range, few neighbours, low
// avoidance (Templates/Character.json).
void LikeACharacter(NavMeshAgent& agent) {
    agent.radius = 0.45f;
    agent.acceleration = 12.0f;
    agent.neighbourRange = 3.0f;
    agent.maxNeighbours = 4;
    agent.obstacleAvoidanceType = ObstacleAvoidanceType::LowQualityObstacleAvoidance;
}

// How far `point` lies from the polyline through `corners`, on the floor.
float DistanceToPolyline(const glm::vec3& point, const std::vector<glm::vec3>& corners) {
    // Also the result for fewer than two corners, so an empty path shows up as a huge distance and
    // not as a perfect match.
    float best = 1e9f;
    glm::vec2 p(point.x, point.z);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        glm::vec2 a(corners[i].x, corners[i].z), b(corners[i + 1].x, corners[i + 1].z);
        glm::vec2 ab = b - a;
        // Finds the nearest point on the segment as a fraction of its length, held between the two
        // ends. For a = (0, 0), b = (4, 0) and p = (5, 3) it is 20 / 16, held to 1, so the
        // distance is taken to b and is about 3.16. Two equal corners would divide by zero, so
        // they count as a single point.
        float t = glm::dot(ab, ab) > 0.0f
                      ? glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
                      : 0.0f;
        best = std::min(best, glm::length(p - (a + t * ab)));
    }
    return best;
}

struct LoneWalkCase {
    const char* name;
    glm::vec3 start, goal;
};

class AgentWalkingAlone : public AgentAroundWall,
                          public ::testing::WithParamInterface<LoneWalkCase> {};

// With nobody within its range an agent walks the path it was planned, turn
// for turn, however close the wall it passes.
TEST_P(AgentWalkingAlone, WalksThePlannedPathToItsDestination) {
    const LoneWalkCase& c = GetParam();
    NavMeshAgent& agent = AddAgent(scene, c.start);
    LikeACharacter(agent);
    NavMeshPath planned;
    // The reference path is computed separately from the same start and goal, before the agent
    // moves, so the walk is compared with something the crowd does not change.
    ASSERT_TRUE(navigation.CalculatePath(c.start, c.goal, planned));
    ASSERT_TRUE(agent.SetDestination(c.goal));
    float strayed = 0.0f;
    bool reached = RunUntil(scene, 20.0f, [&] {
        // Keeps the largest distance from the path, so one short detour is enough to fail the
        // test.
        strayed = std::max(strayed, DistanceToPolyline(PositionOf(agent), planned.corners));
        return FlatDistance(PositionOf(agent), c.goal) < 0.1f;
    });
    ASSERT_TRUE(reached) << "stopped at " << PositionOf(agent).x << ", " << PositionOf(agent).z;
    // Turning at a corner cuts it by a little (anticipated turns); a wall
    // shied away from, or a detour, would stray by a unit or more.
    EXPECT_LT(strayed, 0.4f);
}

const LoneWalkCase LoneWalks[] = {
    {"InTheOpen", {-8, 0, -8}, {8, 0, -6}},
    {"AlongTheWallToAVisibleDestination", {-8, 0, -1.5f}, {8, 0, -1.5f}},
    {"AroundTheEndOfTheWall", {0, 0, -5}, {0, 0, 5}},
    {"PastTheEndOfTheWallDiagonally", {-3, 0, -6}, {-8, 0, 6}},
};

INSTANTIATE_TEST_SUITE_P(Walks, AgentWalkingAlone, ::testing::ValuesIn(LoneWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// Two characters that start out of each other's range still see each other
// coming and pass without touching, whichever way they meet.
TEST(AgentMeeting, CharactersComingIntoRangePassEachOtherWithoutTouching) {
    struct Case {
        const char* name;
        glm::vec3 aStart, aGoal, bStart, bGoal;
    };
    // The pairs start 16, about 11.3 and 8 units apart, all beyond the characters' range of 3. In
    // the last case B's goal is its own start, so only A has to give way.
    const Case cases[] = {
        {"HeadOn", {-8, 0, 0.05f}, {8, 0, 0.05f}, {8, 0, 0}, {-8, 0, 0}},
        {"Crossing", {-8, 0, 0}, {8, 0, 0}, {0, 0, -8}, {0, 0, 8}},
        {"OvertakingAStandingOne", {-8, 0, 0.05f}, {8, 0, 0.05f}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        AddFloor(scene);
        Navigation& navigation = scene.GetService<Navigation>();
        NavMeshAgent& a = AddAgent(scene, c.aStart, "A");
        NavMeshAgent& b = AddAgent(scene, c.bStart, "B");
        ASSERT_TRUE(navigation.Build());
        LikeACharacter(a);
        LikeACharacter(b);
        ASSERT_TRUE(a.SetDestination(c.aGoal));
        ASSERT_TRUE(b.SetDestination(c.bGoal));
        float closest = 100.0f;
        bool arrived = RunUntil(scene, 15.0f, [&] {
            closest = std::min(closest, FlatDistance(PositionOf(a), PositionOf(b)));
            // Both have to be at their goals in the same step, so one that is pushed off again
            // while the other is still walking does not count as arrived.
            return FlatDistance(PositionOf(a), c.aGoal) < 0.2f &&
                   FlatDistance(PositionOf(b), c.bGoal) < 0.2f;
        });
        EXPECT_TRUE(arrived) << "A at " << PositionOf(a).x << ", " << PositionOf(a).z << "; B at "
                             << PositionOf(b).x << ", " << PositionOf(b).z;
        EXPECT_GT(closest, 0.9f) << "radii 0.45 touch at 0.9";
    }
}

// An agent sent to where it stands (the characters do this when they stop
// to throw) stays there to the bit, alone or beside another standing one,
// and walks off when it is given somewhere else to go.
TEST_F(AgentOnFloor, AnAgentSentToWhereItStandsStaysPutAndWalksOnWhenSentOn) {
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, -6});
    NavMeshAgent& other = AddAgent(scene, {6, 0, 6}, "Other");
    Build();
    for (NavMeshAgent* a : {&agent, &other}) LikeACharacter(*a);
    ASSERT_TRUE(agent.SetDestination({-3, 0, -3}));
    // Sent close to the other agent's route, so that the two end up standing near each other.
    ASSERT_TRUE(other.SetDestination({-1.5f, 0, -3}));
    StepFor(scene, 0.6f);
    ASSERT_GT(glm::length(agent.velocity()), 1.0f) << "walking before it stops";
    // Stopped mid-walk where it stands, as the AI does; it brakes to a halt.
    ASSERT_TRUE(agent.SetDestination(PositionOf(agent)));
    StepFor(scene, 1.0f);
    ASSERT_TRUE(RunUntil(scene, 5.0f, [&] {
        return FlatDistance(PositionOf(other), {-1.5f, 0, -3}) < 0.1f;
    }));
    // The second agent is stopped the same way, by making its own position its destination, and
    // gets a second to settle.
    ASSERT_TRUE(other.SetDestination(PositionOf(other)));
    StepFor(scene, 1.0f);
    for (NavMeshAgent* a : {&agent, &other}) {
        // Compared bit for bit over two seconds. A crowd that kept correcting tiny errors or
        // pushing the pair apart would change the last digits.
        glm::vec3 stoodAt = PositionOf(*a);
        StepFor(scene, 2.0f);
        EXPECT_EQ(PositionOf(*a), stoodAt) << a->GetSceneObject().Name();
        EXPECT_EQ(a->velocity(), glm::vec3(0.0f)) << a->GetSceneObject().Name();
    }
    const glm::vec3 next{6, 0, -6};
    ASSERT_TRUE(agent.SetDestination(next));
    EXPECT_TRUE(
        RunUntil(scene, 10.0f, [&] { return FlatDistance(PositionOf(agent), next) < 0.1f; }));
}

// --- Files -----------------------------------------------------------------

TEST(NavigationFields, SourcesAndAgentsLoadFromATemplate) {
    // Kinds and shapes are given as numbers but the avoidance quality by name, so both spellings
    // of an enum are read. The floor is one unit thick around y = -0.5, which puts its top at 0,
    // and the pillar stands on it from 0 to 2.
    Template arena("Tests/NavArena.json", nlohmann::json::parse(R"({
        "name": "Arena",
        "children": [
          { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
            "components": [ { "type": "NavMeshSource", "kind": 0, "shape": 0, "size": [12, 1, 12], "center": [0, 0, 0] } ] },
          { "name": "Pillar", "transform": { "position": [0, 1, 0] },
            "components": [ { "type": "NavMeshSource", "kind": 1, "shape": 1, "size": [2, 2, 2] } ] },
          { "name": "Unit", "transform": { "position": [-4, 0, -4] },
            "components": [ { "type": "NavMeshAgent", "speed": 2.5, "acceleration": 12, "angularSpeed": 360,
                              "stoppingDistance": 0.5, "radius": 0.4, "height": 1.8, "updateRotation": false,
                              "neighbourRange": 3.5, "maxNeighbours": 4, "obstacleAvoidanceType": "MedQualityObstacleAvoidance" } ] }
        ] })"));
    Scene scene;
    SceneObject& root = scene.Instantiate(arena);
    auto* pillar = root.Find("Pillar")->GetComponent<NavMeshSource>();
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->kind, NavMeshSourceKind::Obstacle);
    EXPECT_EQ(pillar->shape, NavMeshSourceShape::Cylinder);
    auto* agent = root.Find("Unit")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 2.5f);
    EXPECT_EQ(agent->acceleration, 12.0f);
    EXPECT_EQ(agent->angularSpeed, 360.0f);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_EQ(agent->radius, 0.4f);
    EXPECT_EQ(agent->height, 1.8f);
    EXPECT_FALSE(agent->updateRotation);
    EXPECT_EQ(agent->neighbourRange, 3.5f);
    EXPECT_EQ(agent->maxNeighbours, 4);
    EXPECT_EQ(agent->obstacleAvoidanceType, ObstacleAvoidanceType::MedQualityObstacleAvoidance);

    // The sources and the agent work just as those made in code do: the mesh is built from them,
    // and the loaded agent joins it without further calls.
    ASSERT_TRUE(scene.GetService<Navigation>().Build());
    EXPECT_TRUE(agent->isOnNavMesh());
    NavMeshHit hit;
    // The pillar has a radius of 1 and the mesh keeps its clearance beyond that, so a search of 1
    // unit from the centre finds nothing. A hit would mean that the obstacle had not been cut out.
    EXPECT_FALSE(scene.GetService<Navigation>().SamplePosition({0, 0, 0}, 1.0f, hit));
}

}  // namespace
