// The cone twist that measures its angles once a step against Bullet's own:
// the same rows for every pose and limit, the angles measured again when a
// body moved between the solver's two questions, and a world of ragdoll
// links stepped by both that never parts.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/detail/ConeTwist.h"

namespace Platform::Testing {
namespace {

using detail::ConeTwist;

// Compares bytes, not values: 0.0 and -0.0 differ here though == calls them equal, and a NaN
// matches a NaN of the same bits. Any drift in the order of the arithmetic therefore shows.
bool SameBits(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// The rows a joint writes, laid out as the solver lays them out.
struct Rows {
    // Six rows are the most a cone twist asks for: three for the pivot, up to two for the swing
    // and one for the twist.
    btSolverConstraint row[6];
    // Its pointers lead into this object's own rows, so a copied Rows would still write into the
    // one it was copied from.
    btTypedConstraint::btConstraintInfo2 info{};

    Rows() {
        std::memset(static_cast<void*>(row), 0, sizeof row);
        // A joint may leave a row's bounds alone, so they start unbounded, and a row it does not
        // limit compares equal on both sides.
        for (btSolverConstraint& r : row) {
            r.m_lowerLimit = -SIMD_INFINITY;
            r.m_upperLimit = SIMD_INFINITY;
        }
        // With the erp below, this sets how hard a position error is corrected: 50 * 0.2 = 10, so
        // a pivot 0.01 apart asks for a speed of 0.1.
        info.fps = 50.0f;
        info.erp = 0.2f;
        // The stride from one row to the next, counted in btScalars and not bytes: the joint
        // writes row i at pointer + i * rowskip, which lands on the same member of row[i].
        info.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
        info.m_J1linearAxis = row[0].m_contactNormal1;
        info.m_J1angularAxis = row[0].m_relpos1CrossNormal;
        info.m_J2linearAxis = row[0].m_contactNormal2;
        info.m_J2angularAxis = row[0].m_relpos2CrossNormal;
        info.m_constraintError = &row[0].m_rhs;
        info.cfm = &row[0].m_cfm;
        info.m_lowerLimit = &row[0].m_lowerLimit;
        info.m_upperLimit = &row[0].m_upperLimit;
        info.m_numIterations = 10;
        info.m_damping = 1.0f;
    }
};

::testing::AssertionResult SameRows(const Rows& x, const Rows& y, int count) {
    // Rows from count on are not looked at, so the caller must pass the number of rows that was
    // really asked for.
    for (int i = 0; i < count; ++i) {
        const btSolverConstraint& a = x.row[i];
        const btSolverConstraint& b = y.row[i];
        // Only the first three lanes of each axis are the row's.
        for (auto member :
             {&btSolverConstraint::m_contactNormal1, &btSolverConstraint::m_relpos1CrossNormal,
              &btSolverConstraint::m_contactNormal2, &btSolverConstraint::m_relpos2CrossNormal})
            if (!SameBits(&(a.*member), &(b.*member), 3 * sizeof(btScalar)))
                return ::testing::AssertionFailure() << "row " << i << ": an axis differs";
        for (auto member : {&btSolverConstraint::m_rhs, &btSolverConstraint::m_cfm,
                            &btSolverConstraint::m_lowerLimit, &btSolverConstraint::m_upperLimit})
            if (!SameBits(&(a.*member), &(b.*member), sizeof(btScalar)))
                return ::testing::AssertionFailure()
                       << "row " << i << ": " << a.*member << " vs " << b.*member;
    }
    return ::testing::AssertionSuccess();
}

// One joint's settings. The zeros in the last two fields mean that setParam is not called, which
// is not the same as setting a zero.
struct Limits {
    const char* name;
    float swing1, swing2, twist;  // radians
    float linearErp;              // 0: the solver's own
    float angularCfm;             // 0: none
};

class ConeTwistRows : public ::testing::TestWithParam<Limits> {
protected:
    // Declared ahead of the bodies because Body() reads it while a and b are being initialised; it
    // also has to outlive them, as they keep a pointer to it.
    btCapsuleShape shape{0.1f, 0.4f};
    // A fixed seed, and a new fixture for each test, so a failing draw number comes up again on
    // the next run.
    std::mt19937 random{99};
    std::unique_ptr<btRigidBody> a = Body(), b = Body();

    std::unique_ptr<btRigidBody> Body() {
        btVector3 inertia;
        shape.calculateLocalInertia(2.0f, inertia);
        return std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(2.0f, nullptr, &shape, inertia));
    }
    float Any(float range) { return std::uniform_real_distribution<float>(-range, range)(random); }
    // Somewhere near each other, turned any way: inside and past the limits.
    void Scatter() {
        // Both joints of a test are tied to this one pair of bodies, so a single call poses them
        // alike.
        for (btRigidBody* body : {a.get(), b.get()}) {
            btQuaternion turn(btVector3(Any(1), Any(1), Any(1)).normalized(), Any(3.1f));
            // Body b sits about 0.4 above a. Unturned and without the jitter, the pivots meet: 0.2
            // up from a is y = 0.2, and 0.2 down from b is 0.4 - 0.2 = 0.2.
            body->setCenterOfMassTransform(btTransform(
                turn, btVector3(Any(0.1f), Any(0.1f) + (body == b.get()) * 0.4f, Any(0.1f))));
            body->updateInertiaTensor();
        }
    }
    template <class Joint>
    std::unique_ptr<Joint> Make() {
        // The joint twists about its frame's x axis. A quarter turn about z lays that axis along
        // the body's y, the length of the capsule.
        btTransform inA(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 0.2f, 0));
        btTransform inB(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, -0.2f, 0));
        auto joint = std::make_unique<Joint>(*a, *b, inA, inB);
        const Limits& l = GetParam();
        // swing2 goes in first, so the Elbow case calls setLimit(0.17, 1.4, 0.09). Both joint
        // types get the same order, which is what the comparison needs.
        joint->setLimit(l.swing2, l.swing1, l.twist);
        // Axes 0 to 2 address the pivot rows, and 3 to 5 below the angular ones. Unset, the joint
        // takes the erp from the solver's info.
        if (l.linearErp > 0)
            for (int axis = 0; axis < 3; ++axis)
                joint->setParam(BT_CONSTRAINT_ERP, l.linearErp, axis);
        if (l.angularCfm > 0)
            for (int axis = 3; axis < 6; ++axis)
                joint->setParam(BT_CONSTRAINT_CFM, l.angularCfm, axis);
        return joint;
    }
};

TEST_P(ConeTwistRows, WritesBulletsRowsForEveryPose) {
    auto bullet = Make<btConeTwistConstraint>();
    auto ours = Make<ConeTwist>();
    int pastSwing = 0, pastTwist = 0;
    for (int draw = 0; draw < 400; ++draw) {
        Scatter();
        btTypedConstraint::btConstraintInfo1 rows1{}, rows2{};
        // The count comes first, as in the solver, and nothing moves before the rows are asked
        // for, so an answer kept from the count is still valid here.
        bullet->getInfo1(&rows1);
        ours->getInfo1(&rows2);
        ASSERT_EQ(rows1.m_numConstraintRows, rows2.m_numConstraintRows) << "draw " << draw;
        // Fresh rows for each draw: values left from the draw before could hide a row that one
        // joint failed to write.
        Rows x, y;
        bullet->getInfo2(&x.info);
        ours->getInfo2(&y.info);
        ASSERT_TRUE(SameRows(x, y, rows1.m_numConstraintRows)) << "draw " << draw;
        // Adds 1 for a draw whose swing limit is at work, so the total can't pass 400.
        pastSwing += bullet->getSolveSwingLimit();
        pastTwist += bullet->getSolveTwistLimit();
    }
    // The draws reached both limits (and, but for a locked cone, stayed
    // inside them at times).
    EXPECT_GT(pastSwing, 0);
    // This holds for the NoTwist case too: Bullet takes a twist span of 0 as a limit at zero, not
    // as a free twist.
    EXPECT_GT(pastTwist, 0);
    // Only LockedCone, at 0.02, is left out: with both swings that small nearly any pose is past
    // the limit, so all 400 draws may count.
    if (GetParam().swing1 > 0.1f) {
        EXPECT_LT(pastSwing, 400);
    }
}

TEST_P(ConeTwistRows, MeasuresAgainWhenABodyMovedBetweenTheQuestions) {
    auto bullet = Make<btConeTwistConstraint>();
    auto ours = Make<ConeTwist>();
    for (int draw = 0; draw < 100; ++draw) {
        Scatter();
        btTypedConstraint::btConstraintInfo1 rows{};
        ours->getInfo1(&rows);
        Scatter();  // moved after the count was asked
        btTypedConstraint::btConstraintInfo1 fresh{};
        // Bullet is asked for its count only now, after the second move, so its rows are the
        // reference for the new pose, while our joint's count belongs to the old one.
        bullet->getInfo1(&fresh);
        Rows x, y;
        bullet->getInfo2(&x.info);
        ours->getInfo2(&y.info);
        // The three pivot rows are there whatever the limits say, so they can be compared even if
        // the two counts differ.
        ASSERT_TRUE(SameRows(x, y, 3)) << "draw " << draw;
        // A second answer without a new count measures again too.
        Rows z;
        ours->getInfo2(&z.info);
        ASSERT_TRUE(SameRows(x, z, fresh.m_numConstraintRows)) << "draw " << draw;
    }
}

// LockedCone has both swings under Bullet's threshold of 0.05 for a fixed cone, which makes the
// swing take two rows instead of one.
INSTANTIATE_TEST_SUITE_P(Joints, ConeTwistRows,
                         ::testing::Values(Limits{"Shoulder", 1.2f, 1.0f, 0.5f, 0, 0},
                                           Limits{"Elbow", 1.4f, 0.17f, 0.09f, 0, 0},
                                           Limits{"Spine", 0.35f, 0.35f, 0.26f, 0, 0},
                                           Limits{"NoTwist", 0.6f, 0.6f, 0.0f, 0, 0},
                                           Limits{"StiffPivot", 0.6f, 0.4f, 0.3f, 0.8f, 0},
                                           Limits{"SoftLimits", 0.6f, 0.4f, 0.3f, 0, 0.01f},
                                           Limits{"LockedCone", 0.02f, 0.03f, 0.3f, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hanging chain of capsules, tied by tight cone twists, swinging down and
// landing on a floor: the same poses to the bit with either joint.
template <class Joint>
struct Chain {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the four parts it points to, so it is destroyed before them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(10, 0.5f, 10)};
    btCapsuleShape capsule{0.08f, 0.3f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    Chain() {
        world.setGravity(btVector3(0, -9.81f, 0));
        auto floor = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
        // The box is 0.5 high each way from its centre, so at y = -0.5 its top lies at y = 0.
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(floor.get());
        bodies.push_back(std::move(floor));
        btRigidBody* previous = nullptr;
        for (int i = 0; i < 8; ++i) {
            btVector3 inertia;
            capsule.calculateLocalInertia(1.0f, inertia);
            auto link = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &capsule, inertia));
            // Laid out sideways and a little bent, so that it swings and twists.
            link->setWorldTransform(btTransform(
                btQuaternion(btVector3(0.2f * static_cast<float>(i % 3), 0.3f, 1).normalized(),
                             SIMD_HALF_PI),
                btVector3(0.46f * static_cast<float>(i), 1.5f, 0.05f * static_cast<float>(i))));
            world.addRigidBody(link.get());
            if (previous) {
                // The pivots are the capsule tips: 0.3 / 2 + 0.08 = 0.23. Laid sideways, a link's
                // lower end points towards +x, so links 0 and 1, centred at x = 0 and 0.46, meet
                // near x = 0.23.
                btTransform inPrevious(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI),
                                       btVector3(0, -0.23f, 0));
                btTransform inLink(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI),
                                   btVector3(0, 0.23f, 0));
                auto joint = std::make_unique<Joint>(*previous, *link, inPrevious, inLink);
                joint->setLimit(0.5f, 0.17f, 0.09f);
                // The true turns off collision between the two linked bodies; their tips touch at
                // the pivot, and contacts there would work against the joint.
                world.addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            } else {
                // The first link hangs from a fixed point in the world.
                auto pin = std::make_unique<Joint>(
                    *link, btTransform(btQuaternion::getIdentity(), btVector3(0, 0.23f, 0)));
                pin->setLimit(0.8f, 0.8f, 0.3f);
                world.addConstraint(pin.get(), true);
                joints.push_back(std::move(pin));
            }
            // Taken before the move below empties link. The body itself stays where it is on the
            // heap, so the pointer holds when the vector grows.
            previous = link.get();
            bodies.push_back(std::move(link));
        }
    }
    ~Chain() {
        // Joints go first because they refer to the bodies, and both must leave the world before
        // the vectors, declared after it, free them.
        for (auto& joint : joints) world.removeConstraint(joint.get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
};

TEST(ConeTwist, SwingsAChainOfLinksToBulletsBits) {
    Chain<btConeTwistConstraint> bullet;
    Chain<ConeTwist> ours;
    int pastLimits = 0;
    for (int step = 0; step < 300; ++step) {
        // With 0 substeps Bullet takes exactly one step of the given 0.02 s, without
        // interpolation, so 300 rounds make 6 seconds.
        bullet.world.stepSimulation(0.02f, 0, 0.02f);
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        for (std::size_t i = 0; i < bullet.bodies.size(); ++i) {
            const btTransform& x = bullet.bodies[i]->getWorldTransform();
            const btTransform& y = ours.bodies[i]->getWorldTransform();
            // Checked after every step and stopping at the first difference, since one stray bit
            // spreads through contacts and joints and would blur where it began.
            ASSERT_TRUE(SameBits(&x.getOrigin(), &y.getOrigin(), 3 * sizeof(btScalar)))
                << "step " << step << ", body " << i;
            for (int r = 0; r < 3; ++r)
                ASSERT_TRUE(SameBits(&x.getBasis()[r], &y.getBasis()[r], 3 * sizeof(btScalar)))
                    << "step " << step << ", body " << i;
        }
        for (auto& joint : ours.joints) {
            auto& cone = static_cast<btConeTwistConstraint&>(*joint);
            pastLimits += cone.getSolveSwingLimit() + cone.getSolveTwistLimit();
        }
    }
    // Without this the chain could match merely because no limit was ever at work and the angular
    // rows were never written.
    EXPECT_GT(pastLimits, 0) << "the links pressed against their limits";
}

}  // namespace
}  // namespace Platform::Testing
