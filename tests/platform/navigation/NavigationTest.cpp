#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/navigation/NavTestScene.h"
#include "platform/navigation/Navigation.h"
#include "support/TestSupport.h"

namespace {

using namespace Platform;
using namespace NavTest;

using TestSupport::ErrorCapture;

// A 20 x 20 floor with one 4 x 1 x 4 box in the middle: its top is big
// enough to survive as a walkable region if it were marked walkable.
class NavigationArena : public ::testing::Test {
protected:
    void SetUp() override {
        AddFloor(scene);
        AddObstacle(scene, {0, 0, 0}, {4, 1, 4});
        ASSERT_TRUE(navigation.Build());
    }
    Scene scene;
    Navigation& navigation = scene.GetService<Navigation>();
};

TEST_F(NavigationArena, EveryPolygonIsFlaggedSoQueriesSucceed) {
    ASSERT_GT(navigation.PolygonCount(), 0);
    const dtNavMesh& mesh = *navigation.DetourMesh();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
            EXPECT_NE(tile->polys[p].flags, 0) << "polygon " << p;
    }
    NavMeshHit hit;
    ASSERT_TRUE(navigation.SamplePosition({5, 0, 5}, 0.5f, hit));
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.position.z, 5.0f, 1e-3f);
}

TEST_F(NavigationArena, SampledPointsStandOnTheFloorNotOnTheLiftedMesh) {
    EXPECT_GT(navigation.SurfaceOffset(), 0.0f);
    EXPECT_LE(navigation.SurfaceOffset(), 0.2f);
    NavMeshHit hit;
    ASSERT_TRUE(navigation.SamplePosition({-6, 0.3f, 4}, 1.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.03f);
    EXPECT_NEAR(hit.distance, 0.3f, 0.03f);
}

TEST_F(NavigationArena, ObstacleTopIsNotWalkable) {
    NavMeshHit hit;
    // The top of the box is at y = 1; the nearest mesh is the floor beside
    // the box, more than two units away.
    EXPECT_FALSE(navigation.SamplePosition({0, 1, 0}, 2.0f, hit));
    ASSERT_TRUE(navigation.SamplePosition({0, 1, 0}, 4.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.03f);
    EXPECT_GE(std::max(std::abs(hit.position.x), std::abs(hit.position.z)), 2.5f)
        << "box half size + agent radius";
}

TEST_F(NavigationArena, SamplePositionRespectsTheDistanceAsASphere) {
    NavMeshHit hit;
    // The floor edge is eroded to x = 9.4: a point at (10.2, 0, 10.2) is
    // within a 0.9 box of it but farther than 0.9 in a straight line.
    EXPECT_FALSE(navigation.SamplePosition({10.2f, 0, 10.2f}, 0.9f, hit));
    EXPECT_FALSE(navigation.SamplePosition({0, 0, 30}, 5.0f, hit));
    EXPECT_FALSE(navigation.SamplePosition({5, 0, 5}, -1.0f, hit));
}

TEST_F(NavigationArena, PathGoesAroundTheObstacle) {
    NavMeshPath path;
    ASSERT_TRUE(navigation.CalculatePath({0, 0, -6}, {0, 0, 6}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight line would cross the box";
    EXPECT_NEAR(path.corners.front().z, -6.0f, 1e-3f);
    EXPECT_NEAR(path.corners.back().z, 6.0f, 1e-3f);
    for (const glm::vec3& corner : path.corners) {
        EXPECT_FALSE(std::abs(corner.x) < 2.0f && std::abs(corner.z) < 2.0f)
            << "corner inside the box";
        EXPECT_NEAR(corner.y, 0.0f, 0.03f);
    }
}

// The same ends asked for again, as a caller walking to a goal that holds
// still does every frame, give the same path; after a rebuild they are
// looked up on the new mesh.
TEST_F(NavigationArena, AskingAgainGivesTheSamePathUntilTheMeshIsRebuilt) {
    const glm::vec3 from{0, 0, -6}, to{0, 0, 6};
    NavMeshPath first, again;
    ASSERT_TRUE(navigation.CalculatePath(from, to, first));
    ASSERT_TRUE(navigation.CalculatePath(from + glm::vec3(0.5f, 0, 0), to, again));
    ASSERT_TRUE(navigation.CalculatePath(from, to, again));
    EXPECT_EQ(again.corners, first.corners);

    // A wall now stands over the goal: it is off the mesh, and the start's
    // way is planned round the new wall.
    AddObstacle(scene, {0, 0, 6}, {6, 1, 4});
    ASSERT_TRUE(navigation.Build());
    EXPECT_FALSE(navigation.CalculatePath(from, to, again));
    EXPECT_EQ(again.status, NavMeshPathStatus::Invalid);
    const glm::vec3 beside{6, 0, 6};
    ASSERT_TRUE(navigation.CalculatePath(from, beside, again));
    for (const glm::vec3& corner : again.corners)
        EXPECT_FALSE(std::abs(corner.x) < 3.0f && std::abs(corner.z - 6.0f) < 2.0f)
            << "corner inside the new wall";
}

TEST(NavigationPath, ToASeparateIslandIsPartial) {
    Scene scene;
    AddBox(scene, "Near", NavMeshSourceKind::Walkable, {0, -0.5f, 0}, {10, 1, 10});
    AddBox(scene, "Far", NavMeshSourceKind::Walkable, {20, -0.5f, 0}, {10, 1, 10});
    auto& navigation = scene.GetService<Navigation>();
    ASSERT_TRUE(navigation.Build());
    NavMeshPath path;
    EXPECT_FALSE(navigation.CalculatePath({0, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().x, 5.0f) << "ends on the near island";
    EXPECT_FALSE(navigation.CalculatePath({0, 0, 0}, {0, 0, 40}, path)) << "target off any mesh";
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
}

TEST(NavigationBuild, WithoutWalkableGeometryFailsWithOneErrorAndKeepsThePreviousMesh) {
    Scene scene;
    auto& navigation = scene.GetService<Navigation>();
    ErrorCapture capture;
    EXPECT_FALSE(navigation.Build());
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("Walkable"), std::string::npos) << capture.errors[0];
    EXPECT_FALSE(navigation.HasMesh());

    SceneObject& floor = AddFloor(scene);
    ASSERT_TRUE(navigation.Build());
    int polygons = navigation.PolygonCount();
    floor.SetActive(false);  // inactive sources do not count
    EXPECT_FALSE(navigation.Build());
    EXPECT_EQ(capture.errors.size(), 2u);
    EXPECT_NE(capture.errors[1].find("previous"), std::string::npos) << capture.errors[1];
    EXPECT_EQ(navigation.PolygonCount(), polygons);
}

TEST(NavigationBuild, FloorTooNarrowForAnAgentFailsWithOneError) {
    Scene scene;
    AddBox(scene, "Plank", NavMeshSourceKind::Walkable, {0, -0.5f, 0}, {0.8f, 1, 10});
    ErrorCapture capture;
    EXPECT_FALSE(scene.GetService<Navigation>().Build());
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("no walkable polygons"), std::string::npos)
        << capture.errors[0];
}

TEST(NavigationBuild, CylinderObstacleCutsARoundHole) {
    Scene scene;
    AddFloor(scene);
    SceneObject& pillar = AddObstacle(scene, {0, 0, 0}, {2, 2, 2});
    pillar.GetComponent<NavMeshSource>()->shape = NavMeshSourceShape::Cylinder;
    auto& navigation = scene.GetService<Navigation>();
    ASSERT_TRUE(navigation.Build());
    NavMeshHit hit;
    EXPECT_FALSE(navigation.SamplePosition({0, 0, 0}, 1.2f, hit)) << "radius 1 + erosion 0.6";
    // A box would block its corner (1, 1); the prism leaves it walkable.
    EXPECT_TRUE(navigation.SamplePosition({1.3f, 0, 1.3f}, 0.05f, hit));
}

}  // namespace
