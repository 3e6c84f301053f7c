// A capsule against a triangle mesh (a fallen bone on the level): the
// physics world's dispatcher finds the points Bullet's own search finds,
// within a tolerance, and a bone dropped on a mesh floor lands and rests on
// it without sinking, its collision heard.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/detail/PairDispatcher.h"

namespace Platform::Testing {
namespace {

// Distances and positions agree to a tenth of a millimetre, normals to a
// thousandth: what GJK's own tolerance leaves.
constexpr float PointTolerance = 1e-4f;
constexpr float NormalTolerance = 1e-3f;

// Two worlds holding the same mesh and capsule: one with Bullet's own
// dispatcher, one with ours.
struct Worlds {
    btDefaultCollisionConfiguration configuration;
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    btCapsuleShape capsuleShape{0.1f, 0.4f};
    struct One {
        std::unique_ptr<btCollisionDispatcher> dispatcher;
        btDbvtBroadphase broadphase;
        std::unique_ptr<btCollisionWorld> world;
        btCollisionObject mesh, capsule;
    } bullet, ours;

    Worlds() {
        // A floor of two triangles (top at y = 0, its diagonal from (-2, -2)
        // to (2, 2)) and a wall face at x = 1 rising from it.
        triangles.addTriangle({-2, 0, -2}, {2, 0, 2}, {2, 0, -2});
        triangles.addTriangle({-2, 0, -2}, {-2, 0, 2}, {2, 0, 2});
        triangles.addTriangle({1, 0, -2}, {1, 1, -2}, {1, 1, 2});
        triangles.addTriangle({1, 0, -2}, {1, 1, 2}, {1, 0, 2});
        meshShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        bullet.dispatcher = std::make_unique<btCollisionDispatcher>(&configuration);
        ours.dispatcher = std::make_unique<detail::PairDispatcher>(&configuration);
        for (One* one : {&bullet, &ours}) {
            one->world = std::make_unique<btCollisionWorld>(one->dispatcher.get(), &one->broadphase,
                                                            &configuration);
            one->mesh.setCollisionShape(meshShape.get());
            one->capsule.setCollisionShape(&capsuleShape);
            one->world->addCollisionObject(&one->mesh);
            one->world->addCollisionObject(&one->capsule);
        }
    }
    ~Worlds() {
        for (One* one : {&bullet, &ours}) {
            one->world->removeCollisionObject(&one->capsule);
            one->world->removeCollisionObject(&one->mesh);
        }
    }

    void Place(const btTransform& pose) {
        for (One* one : {&bullet, &ours}) {
            one->capsule.setWorldTransform(pose);
            one->world->updateAabbs();
            one->world->performDiscreteCollisionDetection();
        }
    }
};

std::vector<btManifoldPoint> Points(const btCollisionDispatcher& dispatcher) {
    std::vector<btManifoldPoint> points;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < m.getNumContacts(); ++p) points.push_back(m.getContactPoint(p));
    }
    return points;
}

void ExpectNear(const btVector3& actual, const btVector3& expected, float tolerance,
                const char* what) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << what << " axis " << axis;
}

// The capsule (radius 0.1, core 0.4 long) tilted about z by `tilt` degrees
// then turned about y by `turn`, its lowest point `gap` above the floor (or
// its nearest point `gap` from the wall) at (x, z).
struct PoseCase {
    const char* name;
    float x, z;
    float tilt, turn;
    float gap;
    bool wall;  // measured against the wall instead of the floor
};

btTransform PoseOf(const PoseCase& c) {
    btQuaternion rotation = btQuaternion(btVector3(0, 1, 0), btRadians(c.turn)) *
                            btQuaternion(btVector3(0, 0, 1), btRadians(c.tilt));
    btTransform pose(rotation, btVector3(0, 0, 0));
    btVector3 end = pose.getBasis() * btVector3(0, 0.2f, 0);
    if (!c.wall) {
        // The lower end of the core, a radius plus the gap above the floor.
        float lowest = -std::abs(end.y());
        pose.setOrigin({c.x, 0.1f + c.gap - lowest, c.z});
    } else {
        float nearest = std::abs(end.x());
        pose.setOrigin({1.0f - 0.1f - c.gap - nearest, 0.5f, c.z});
    }
    return pose;
}

class CapsuleAgainstMesh : public ::testing::TestWithParam<PoseCase> {};

TEST_P(CapsuleAgainstMesh, FindsBulletsPoints) {
    const PoseCase& c = GetParam();
    Worlds worlds;
    worlds.Place(PoseOf(c));
    std::vector<btManifoldPoint> expected = Points(*worlds.bullet.dispatcher);
    std::vector<btManifoldPoint> actual = Points(*worlds.ours.dispatcher);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].getDistance(), expected[i].getDistance(), PointTolerance);
        ExpectNear(actual[i].getPositionWorldOnA(), expected[i].getPositionWorldOnA(),
                   PointTolerance, "on the capsule");
        ExpectNear(actual[i].getPositionWorldOnB(), expected[i].getPositionWorldOnB(),
                   PointTolerance, "on the mesh");
        ExpectNear(actual[i].m_normalWorldOnB, expected[i].m_normalWorldOnB, NormalTolerance,
                   "normal");
        EXPECT_EQ(actual[i].m_index1, expected[i].m_index1) << "triangle";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CapsuleAgainstMesh,
    ::testing::Values(PoseCase{"Upright", -1.0f, 0.5f, 0, 0, -0.005f, false},
                      PoseCase{"TiltedResting", -1.0f, 0.5f, 30, 0, -0.004f, false},
                      PoseCase{"TiltedJustAbove", -1.0f, 0.5f, 60, 40, 0.003f, false},
                      PoseCase{"TiltedOutOfReach", -1.0f, 0.5f, 60, 40, 0.05f, false},
                      PoseCase{"OnTheDiagonal", 0.0f, 0.0f, 45, 135, -0.002f, false},
                      PoseCase{"AgainstTheWall", 0.0f, 0.3f, 20, 0, -0.003f, true},
                      PoseCase{"InTheCorner", 0.86f, -0.5f, 50, 180, -0.003f, false},
                      PoseCase{"DeepInTheFloor", -1.0f, 0.5f, 30, 0, -0.095f, false}),
    [](const ::testing::TestParamInfo<PoseCase>& info) { return info.param.name; });

// A capsule lying flat has a whole line of closest points, so Bullet's
// point and ours may lie apart along it: the touch, its depth and its
// normal are the same.
TEST(CapsuleAgainstMeshFlat, TouchesAsDeepAlongTheSameNormal) {
    Worlds worlds;
    worlds.Place(PoseOf({"Flat", -1.0f, 0.5f, 90, 30, -0.004f, false}));
    std::vector<btManifoldPoint> expected = Points(*worlds.bullet.dispatcher);
    std::vector<btManifoldPoint> actual = Points(*worlds.ours.dispatcher);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(actual.size(), 1u);
    EXPECT_NEAR(actual[0].getDistance(), expected[0].getDistance(), PointTolerance);
    ExpectNear(actual[0].m_normalWorldOnB, expected[0].m_normalWorldOnB, NormalTolerance, "normal");
    EXPECT_NEAR(actual[0].getPositionWorldOnB().y(), 0.0f, PointTolerance);
}

// A bone dropped on a mesh floor (the level's merged geometry) lands, its
// collision heard on the step it touches, and lies on the floor without
// sinking into it.
class FallenBoneOnMesh : public PhysicsTest {};

TEST_F(FallenBoneOnMesh, LandsAndRestsOnTheFloor) {
    SceneObject& floor = Object("Floor", {0, 0, 0});
    floor.SetActive(false);  // joins the world with its triangles
    With<MeshCollider>(floor).SetMesh("plane");
    floor.SetActive(true);
    SceneObject& bone = Object("Bone", {0.3f, 0.6f, -0.2f});
    bone.GetTransform().SetRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 0, 1)));
    auto& capsule = With<CapsuleCollider>(bone);
    capsule.SetRadius(0.08f);
    capsule.SetHeight(0.48f);
    bone.AddComponent<Rigidbody>().SetMass(1.5f);
    auto& heard = bone.AddComponent<ContactRecorder>();

    float lowest = 1.0f;
    for (int frame = 0; frame < 180; ++frame) {
        Frames(1);
        lowest = std::min(lowest, bone.GetTransform().Position().y);
    }
    ASSERT_EQ(heard.Count("collision enter"), 1);
    EXPECT_EQ(heard.entries.front().other, "Floor");
    EXPECT_EQ(heard.Count("collision exit"), 0);
    // Lying on its side, its centre a radius above the floor: not below it
    // by more than Bullet's usual rest depth at any frame.
    glm::vec3 position = bone.GetTransform().Position();
    EXPECT_NEAR(position.y, 0.08f, 0.01f);
    EXPECT_GT(lowest, 0.08f - 0.02f);
    glm::vec3 axis = bone.GetTransform().Rotation() * glm::vec3(0, 1, 0);
    EXPECT_LT(std::abs(axis.y), 0.05f) << "it lies flat";
}

}  // namespace
}  // namespace Platform::Testing
