// Trigger pairs: two convex shapes touch exactly while they overlap, a
// trigger against a mesh keeps Bullet's own manifolds, neither is measured
// again while its sides hold still, and a listener hears its enters and
// exits at the step they happen.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/detail/PairDispatcher.h"

namespace Platform::Testing {
namespace {

constexpr float Step = 0.02f;

enum class Mover { SphereTrigger, Capsule };
enum class Other { BoxTrigger, SolidBox, Mesh, Capsule };

// A bare Bullet world of one kinematic mover and one static other, with
// Bullet's own dispatcher or ours.
struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btTriangleMesh triangles;
    std::unique_ptr<btCollisionShape> moverShape, otherShape;
    std::unique_ptr<btRigidBody> mover, other;
    btVector3 base{0, 0, 0}, direction{1, 0, 0};

    BareWorld(bool stillPairsSkipped, Mover moverKind, Other otherKind) {
        dispatcher = stillPairsSkipped ? std::make_unique<detail::PairDispatcher>(&configuration)
                                       : std::make_unique<btCollisionDispatcher>(&configuration);
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver,
                                                          &configuration);
        if (otherKind == Other::Mesh) {
            // A floor of two triangles with its top at y = 0; the mover
            // comes up from below it.
            triangles.addTriangle({-5, 0, -5}, {5, 0, -5}, {5, 0, 5});
            triangles.addTriangle({-5, 0, -5}, {5, 0, 5}, {-5, 0, 5});
            otherShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
            base = {0, 0.3f, 0};
            direction = {0, 1, 0};
        } else if (otherKind == Other::Capsule) {
            // A standing character: radius 0.4, its side at x = 0.4.
            otherShape = std::make_unique<btCapsuleShape>(0.4f, 1.0f);
            base = {0.7f, 0, 0};
        } else {
            // A 2 x 1 x 2 box; the mover leaves it through its +X face.
            otherShape = std::make_unique<btBoxShape>(btVector3(1, 0.5f, 1));
            base = {1.3f, 0, 0};
        }
        if (moverKind == Mover::SphereTrigger)
            moverShape = std::make_unique<btSphereShape>(0.3f);
        else
            moverShape = std::make_unique<btCapsuleShape>(0.3f, 0.6f);
        bool moverTrigger = moverKind == Mover::SphereTrigger;
        bool otherTrigger = otherKind == Other::BoxTrigger;
        other = Body(*otherShape, btCollisionObject::CF_STATIC_OBJECT, otherTrigger);
        mover = Body(*moverShape, btCollisionObject::CF_KINEMATIC_OBJECT, moverTrigger);
        mover->setActivationState(DISABLE_DEACTIVATION);
    }
    ~BareWorld() {
        world->removeRigidBody(mover.get());
        world->removeRigidBody(other.get());
    }

    std::unique_ptr<btRigidBody> Body(btCollisionShape& shape, int kind, bool trigger) {
        auto body = std::make_unique<btRigidBody>(0.0f, nullptr, &shape);
        body->setCollisionFlags(kind | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Group and mask given: Bullet's defaults keep static and kinematic
        // bodies from meeting.
        world->addRigidBody(body.get(), 1, -1);
        return body;
    }
    void Place(float offset, float yawDegrees) {
        btTransform pose(btQuaternion(btVector3(0, 1, 0), btRadians(yawDegrees)),
                         base + direction * offset);
        mover->setWorldTransform(pose);
    }
    void ResizeMover(float scale) {
        moverShape->setLocalScaling(btVector3(scale, scale, scale));
        world->getPairCache()->cleanProxyFromPairs(mover->getBroadphaseHandle(), dispatcher.get());
    }
    void MoveOther(float offset) {
        other->setWorldTransform(btTransform(btQuaternion::getIdentity(), direction * offset));
        world->updateSingleAabb(other.get());
    }

    // What the step left in the manifolds: per point its distance, where it
    // lies and its normal, bit for bit.
    std::vector<float> Manifolds() const {
        std::vector<float> record;
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
            record.push_back(static_cast<float>(m.getNumContacts()));
            for (int p = 0; p < m.getNumContacts(); ++p) {
                const btManifoldPoint& point = m.getContactPoint(p);
                record.push_back(point.getDistance());
                for (int axis = 0; axis < 3; ++axis) {
                    record.push_back(point.getPositionWorldOnA()[axis]);
                    record.push_back(point.getPositionWorldOnB()[axis]);
                    record.push_back(point.m_normalWorldOnB[axis]);
                }
            }
        }
        return record;
    }
    bool Touching() const {
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
            for (int p = 0; p < m.getNumContacts(); ++p)
                if (m.getContactPoint(p).getDistance() <= 0) return true;
        }
        return false;
    }
};

// Where the mover is at each step, as the gap its surface leaves to the
// other's face (negative: inside): deep inside and still, out across the
// surface, still just beyond it (a near miss), back in, turned, still.
struct Pose {
    float offset;
    float yaw;
};
std::vector<Pose> Script() {
    std::vector<Pose> poses;
    auto hold = [&](Pose pose, int steps) {
        for (int i = 0; i < steps; ++i) poses.push_back(pose);
    };
    hold({-0.5f, 0}, 10);
    for (float offset : {-0.3f, -0.2f, -0.1f, -0.05f, -0.01f, 0.01f}) hold({offset, 0}, 1);
    hold({0.01f, 0}, 8);
    for (float offset : {0.05f, 0.1f, 0.3f}) hold({offset, 0}, 1);
    hold({0.3f, 0}, 5);
    for (float offset : {0.1f, 0.02f, -0.02f, -0.2f}) hold({offset, 0}, 1);
    hold({-0.2f, 0}, 5);
    hold({-0.2f, 30}, 6);
    return poses;
}

// Plays the script, then resizes the mover in place (its pairs cleaned) and
// back, then carries the static side a little away and back between two
// steps, away from the mover (still near it) and out of reach. `check`
// sees each step with the gap the mover's surface then leaves.
template <class Check>
void Play(std::vector<BareWorld*> worlds, Check&& check) {
    float gap = 0.0f, scale = 1.0f, otherOffset = 0.0f, moverOffset = 0.0f;
    constexpr float Radius = 0.3f;
    auto step = [&](auto&& change) {
        for (BareWorld* w : worlds) {
            change(*w);
            w->world->stepSimulation(Step, 0, Step);
        }
        gap = moverOffset + Radius - Radius * scale - otherOffset;
        check(gap);
    };
    auto still = [](BareWorld&) {};
    for (const Pose& pose : Script()) {
        moverOffset = pose.offset;
        step([&](BareWorld& w) { w.Place(pose.offset, pose.yaw); });
    }
    scale = 0.5f;
    step([](BareWorld& w) { w.ResizeMover(0.5f); });
    for (int i = 0; i < 4; ++i) step(still);
    scale = 1.0f;
    step([](BareWorld& w) { w.ResizeMover(1.0f); });
    for (int i = 0; i < 4; ++i) step(still);
    step([](BareWorld& w) {
        w.MoveOther(-0.25f);
        w.MoveOther(0.0f);
    });
    otherOffset = -0.25f;
    step([](BareWorld& w) { w.MoveOther(-0.25f); });
    for (int i = 0; i < 3; ++i) step(still);
    otherOffset = -5.0f;
    step([](BareWorld& w) { w.MoveOther(-5.0f); });
    step(still);
}

long long Skipped(const BareWorld& w) {
    return static_cast<const detail::PairDispatcher&>(*w.dispatcher).StillPairsSkipped();
}

struct OverlapCase {
    const char* name;
    Mover mover;
    Other other;
};

class TriggerOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Two convex shapes, one a trigger: touching exactly while they overlap, at
// every step, whether a side moved, turned, was resized or held still.
TEST_P(TriggerOverlap, TouchesExactlyWhileTheShapesOverlap) {
    const OverlapCase& c = GetParam();
    BareWorld ours(true, c.mover, c.other);
    int step = 0, touchingSteps = 0;
    Play({&ours}, [&](float gap) {
        bool overlapping = gap <= 0.0f;
        EXPECT_EQ(ours.Touching(), overlapping) << "step " << step << ", gap " << gap;
        touchingSteps += overlapping;
        ++step;
    });
    EXPECT_GT(touchingSteps, 10);
    EXPECT_LT(touchingSteps, step - 10);
    EXPECT_GT(Skipped(ours), 20);
}

const OverlapCase OverlapCases[] = {
    // A ball flying into a standing character's capsule, waiting in its
    // spawner's trigger, beside the spawner's box; a character walking
    // through a spawner's area.
    {"SphereTriggerOnCapsule", Mover::SphereTrigger, Other::Capsule},
    {"SphereTriggerInBoxTrigger", Mover::SphereTrigger, Other::BoxTrigger},
    {"SphereTriggerOnSolidBox", Mover::SphereTrigger, Other::SolidBox},
    {"CapsuleInBoxTrigger", Mover::Capsule, Other::BoxTrigger},
};

INSTANTIATE_TEST_SUITE_P(Cases, TriggerOverlap, ::testing::ValuesIn(OverlapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ball's sphere against a capsule, a box or a sphere, turned every way:
// touching exactly where Bullet's own closest-point search (GJK, with the
// margins, and EPA when deep) puts the two at a distance of 0 or less.
TEST_P(TriggerOverlap, AgreesWithBulletsClosestPointsAtAnyPose) {
    const OverlapCase& c = GetParam();
    BareWorld ours(true, c.mover, c.other);
    auto* shapeA = static_cast<btConvexShape*>(ours.moverShape.get());
    auto* shapeB = static_cast<btConvexShape*>(ours.otherShape.get());
    std::uint32_t seed = 12345;
    auto random = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto randomPose = [&](float reach) {
        btQuaternion turn(btVector3(random(-1, 1), random(-1, 1), random(-1, 1)).normalized(),
                          random(0, SIMD_2_PI));
        return btTransform(
            turn, btVector3(random(-reach, reach), random(-reach, reach), random(-reach, reach)));
    };
    int touching = 0, compared = 0;
    for (int i = 0; i < 300; ++i) {
        btTransform poseA = randomPose(1.6f), poseB = randomPose(0.2f);
        ours.mover->setWorldTransform(poseA);
        ours.other->setWorldTransform(poseB);
        ours.world->updateSingleAabb(ours.other.get());
        ours.world->stepSimulation(Step, 0, Step);

        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector detector(shapeA, shapeB, &simplex, &depth);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = poseA;
        input.m_transformB = poseB;
        btPointCollector closest;
        detector.getClosestPoints(input, closest, nullptr);
        ASSERT_TRUE(closest.m_hasResult);
        if (std::abs(closest.m_distance) < 1e-3f) continue;  // on the surface
        bool bullet = closest.m_distance <= 0;
        EXPECT_EQ(ours.Touching(), bullet) << "pose " << i << ", distance " << closest.m_distance;
        touching += bullet;
        ++compared;
    }
    EXPECT_GT(touching, 30);
    EXPECT_LT(touching, compared - 30);
}

// Small moves and turns every step (a character walking and turning near a
// spawner's area, a ball drifting by): the pair is left unmeasured only
// while the sides cannot have met or parted since the last measure, so it
// touches exactly where Bullet's closest points say, at every step.
TEST_P(TriggerOverlap, SmallMovesKeepTheAnswerOnlyWhileItCannotChange) {
    const OverlapCase& c = GetParam();
    BareWorld ours(true, c.mover, c.other);
    auto* shapeA = static_cast<btConvexShape*>(ours.moverShape.get());
    auto* shapeB = static_cast<btConvexShape*>(ours.otherShape.get());
    const auto& dispatcher = static_cast<const detail::PairDispatcher&>(*ours.dispatcher);
    int touching = 0, compared = 0;
    for (int i = 0; i < 600; ++i) {
        // In and out across the other's face, turning about two axes.
        float t = static_cast<float>(i);
        btQuaternion turn = btQuaternion(btVector3(0, 0, 1), t * 0.021f) *
                            btQuaternion(btVector3(0, 1, 0), t * 0.013f);
        btTransform pose(turn, ours.base + ours.direction * (0.35f * std::sin(t * 0.017f)));
        ours.mover->setWorldTransform(pose);
        ours.world->stepSimulation(Step, 0, Step);

        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector detector(shapeA, shapeB, &simplex, &depth);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = pose;
        input.m_transformB = ours.other->getWorldTransform();
        btPointCollector closest;
        detector.getClosestPoints(input, closest, nullptr);
        ASSERT_TRUE(closest.m_hasResult);
        if (std::abs(closest.m_distance) < 1e-3f) continue;  // on the surface
        bool bullet = closest.m_distance <= 0;
        EXPECT_EQ(ours.Touching(), bullet) << "step " << i << ", distance " << closest.m_distance;
        touching += bullet;
        ++compared;
    }
    EXPECT_GT(touching, 50);
    EXPECT_LT(touching, compared - 50);
    EXPECT_GT(dispatcher.GapPairsSkipped(), 100);
}

// A trigger against a mesh keeps Bullet's own algorithm, run only when a
// side moved: the manifolds are bit for bit those of Bullet's dispatcher.
TEST(StillTriggerPair, OnAMeshLeavesEveryManifoldAsBulletMakesIt) {
    BareWorld bullet(false, Mover::SphereTrigger, Other::Mesh);
    BareWorld ours(true, Mover::SphereTrigger, Other::Mesh);
    int step = 0, touchingSteps = 0;
    Play({&bullet, &ours}, [&](float) {
        ASSERT_EQ(ours.Manifolds(), bullet.Manifolds()) << "step " << step;
        touchingSteps += bullet.Touching();
        ++step;
    });
    EXPECT_GT(touchingSteps, 10);
    EXPECT_LT(touchingSteps, step - 10);
    EXPECT_GT(Skipped(ours), 20);
}

// Through the physics world: a ball's trigger resting in a box trigger hears
// one enter and no more while both hold still, and the exit and enter at
// the very step the ball shrinks away from the box's face and grows back,
// or the box is carried a little away.
TEST_F(PhysicsTest, AStillTriggerPairHearsItsEventsAtTheStepTheyHappen) {
    SceneObject& box = Box("Area", {0, 0, 0}, {2, 1, 2}, 0, true);
    SceneObject& ball = Ball("Ball", {1.2f, 0, 0}, 0.3f, 0, true);
    ball.AddComponent<Rigidbody>().SetKinematic(true);
    auto& events = ball.AddComponent<ContactRecorder>();
    auto step = [&](int count) {
        for (int i = 0; i < count; ++i) Physics().OnFixedStep(Step);
    };
    step(1);
    EXPECT_EQ(events.Log(), std::vector<std::string>{"trigger enter Area"});
    step(30);
    EXPECT_EQ(events.entries.size(), 1u);
    // Radius 0.3 reaches 0.1 into the box; 0.05 stays 0.15 short of it.
    ball.GetTransform().SetLocalScale(glm::vec3(0.05f / 0.3f));
    step(1);
    EXPECT_EQ(events.Count("trigger exit"), 1);
    step(10);
    ball.GetTransform().SetLocalScale(glm::vec3(1.0f));
    step(1);
    EXPECT_EQ(events.Count("trigger enter"), 2);
    step(10);
    box.GetTransform().SetPosition({-0.25f, 0, 0});
    step(1);
    EXPECT_EQ(events.Count("trigger exit"), 2);
    step(10);
    EXPECT_EQ(events.entries.size(), 4u);
}

}  // namespace
}  // namespace Platform::Testing
