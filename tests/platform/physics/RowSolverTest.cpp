// The solver's own row functions against Bullet's scalar ones: the same
// bits for every kind of row, and whole worlds stepped by both solvers that
// never part.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/detail/RowSolver.h"

namespace Platform::Testing {
namespace {

using detail::RowSolver;

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with equal bits count as the
// same.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult SameVector(const btVector3& a, const btVector3& b) {
    // Only x, y and z count; the fourth float that btVector3 carries as padding is not compared.
    for (int i = 0; i < 3; ++i)
        if (!SameBits(a[i], b[i]))
            return ::testing::AssertionFailure() << "lane " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// One kind of row for the table. Limits of 1e10 in size stand for no limit, and Compare treats
// whatever lies beyond 1e9 that way.
struct RowCase {
    const char* name;
    float lower, upper;  // the row's limits (applied impulse clamped to them)
    float cfm;           // softness
    bool staticB;        // body B is the world (no body to push)
    float linearFactor;  // 0: a body whose motion is locked on that side
    float angularFactor;
};

class RowSolverRows : public ::testing::TestWithParam<RowCase> {
protected:
    // The fixed seed, fresh for each test, repeats the same draws on every run, so a failing draw
    // number can be found again.
    std::mt19937 random{1234};
    // Never simulated: its address only marks a solver body as having a real body behind it.
    btRigidBody owner{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr)};

    float Any(float range) { return std::uniform_real_distribution<float>(-range, range)(random); }
    // Braces evaluate their arguments left to right, so the three draws always land in x, y, z
    // order.
    btVector3 AnyVector(float range) { return {Any(range), Any(range), Any(range)}; }

    btSolverBody Body(bool world) {
        btSolverBody body;
        // Clears the fields that are not set below, so both solvers start from defined values.
        std::memset(static_cast<void*>(&body), 0, sizeof body);
        // Bullet applies impulses only to a solver body with an original body; null makes this one
        // the immovable world.
        body.m_originalBody = world ? nullptr : &owner;
        body.m_deltaLinearVelocity = AnyVector(2);
        body.m_deltaAngularVelocity = AnyVector(5);
        const RowCase& c = GetParam();
        body.m_linearFactor = btVector3(1, 1, 1) * c.linearFactor;
        body.m_angularFactor = btVector3(1, 1, 1) * c.angularFactor;
        // The 0.1 keeps a moving body's inverse mass above zero, between 0.1 and 2.1.
        float inverseMass = world ? 0.0f : std::abs(Any(2)) + 0.1f;
        body.m_invMass = btVector3(inverseMass, inverseMass, inverseMass);
        return body;
    }

    btSolverConstraint Row() {
        btSolverConstraint row;
        std::memset(static_cast<void*>(&row), 0, sizeof row);
        const RowCase& c = GetParam();
        row.m_contactNormal1 = AnyVector(1);
        // Opposite normals, so that the row pushes the two bodies apart or together along one
        // line.
        row.m_contactNormal2 = -row.m_contactNormal1;
        row.m_relpos1CrossNormal = AnyVector(1);
        row.m_relpos2CrossNormal = AnyVector(1);
        row.m_angularComponentA = AnyVector(3);
        row.m_angularComponentB = AnyVector(3);
        row.m_jacDiagABInv = std::abs(Any(3)) + 0.05f;
        row.m_rhs = Any(4);
        row.m_cfm = c.cfm;
        row.m_lowerLimit = c.lower;
        row.m_upperLimit = c.upper;
        // Drawn from -1 to 1 whatever the limits, so a row limited to -0.3 and 0.4 may start
        // outside them and has to be pulled back.
        row.m_appliedImpulse = Any(1);
        return row;
    }

    using RowFunction = btScalar (*)(btSolverBody&, btSolverBody&, const btSolverConstraint&);

    // Both functions on copies of the same row and bodies, many draws.
    void Compare(RowFunction ours, RowFunction bullets) {
        int clamped = 0;
        for (int draw = 0; draw < 500; ++draw) {
            btSolverBody a1 = Body(false), b1 = Body(GetParam().staticB);
            btSolverConstraint row1 = Row();
            // Copied before either function runs, because both change the bodies in place. The row
            // needs a copy too: it is passed as const, but Bullet declares its applied impulse
            // mutable.
            btSolverBody a2 = a1, b2 = b1;
            btSolverConstraint row2 = row1;
            btScalar residual1 = ours(a1, b1, row1);
            btScalar residual2 = bullets(a2, b2, row2);
            SCOPED_TRACE(::testing::Message() << "draw " << draw);
            ASSERT_TRUE(SameBits(residual1, residual2)) << residual1 << " vs " << residual2;
            ASSERT_TRUE(SameBits(row1.m_appliedImpulse, row2.m_appliedImpulse));
            ASSERT_TRUE(SameVector(a1.m_deltaLinearVelocity, a2.m_deltaLinearVelocity));
            ASSERT_TRUE(SameVector(a1.m_deltaAngularVelocity, a2.m_deltaAngularVelocity));
            ASSERT_TRUE(SameVector(b1.m_deltaLinearVelocity, b2.m_deltaLinearVelocity));
            ASSERT_TRUE(SameVector(b1.m_deltaAngularVelocity, b2.m_deltaAngularVelocity));
            // Exact equality is enough here, since clamping stores the limit itself as the applied
            // impulse.
            clamped += row1.m_appliedImpulse == row1.m_lowerLimit ||
                       row1.m_appliedImpulse == row1.m_upperLimit;
        }
        // The limits of the case were really reached (or never can be).
        if (GetParam().lower > -1e9f || GetParam().upper < 1e9f) {
            // Only the Free case skips this, as both its limits lie beyond 1e9. For the others, a
            // run without one clamped draw would leave the clamping branches untested.
            EXPECT_GT(clamped, 0);
        }
    }
};

TEST_P(RowSolverRows, AJointOrFrictionRowGivesBulletsBits) {
    // Needed only to hand out Bullet's plain scalar function, the reference to match.
    btSequentialImpulseConstraintSolver bullet;
    Compare(&detail::SolveRow, bullet.getScalarConstraintRowSolverGeneric());
}

TEST_P(RowSolverRows, AContactRowGivesBulletsBits) {
    btSequentialImpulseConstraintSolver bullet;
    // Bullet's contact version clamps at the lower limit alone, so the upper limits in the table
    // play no part in it.
    Compare(&detail::SolveRowLowerLimit, bullet.getScalarConstraintRowSolverLowerLimit());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RowSolverRows,
    ::testing::Values(RowCase{"Free", -1e10f, 1e10f, 0.0f, false, 1, 1},
                      RowCase{"Limited", -0.3f, 0.4f, 0.0f, false, 1, 1},
                      RowCase{"OneSided", 0.0f, 1e10f, 0.0f, false, 1, 1},
                      RowCase{"Soft", -0.5f, 0.5f, 0.25f, false, 1, 1},
                      RowCase{"AgainstTheWorld", 0.0f, 1e10f, 0.0f, true, 1, 1},
                      RowCase{"LockedRotation", -0.3f, 0.4f, 0.0f, false, 1, 0},
                      RowCase{"LockedMotion", -0.3f, 0.4f, 0.0f, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain of capsules tied by cone twists, falling onto a floor beside a
// stack of boxes: joints with limits, contacts, friction, resting and
// sliding. Stepped by Bullet's solver and by ours, every pose stays the
// same to the bit.
struct ChainWorld {
    // Members are destroyed in reverse order: joints and bodies go first, then the world, and only
    // then the shapes' neighbours it was built on, the solver, broadphase and dispatcher. Keep
    // that order when adding members.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape floorShape{btVector3(10, 0.5f, 10)};
    // Bullet's height leaves out the round caps, so a link is 0.3 + 2 * 0.1 = 0.5 long, the same
    // as the spacing of the chain.
    btCapsuleShape capsule{0.1f, 0.3f};
    btBoxShape box{btVector3(0.2f, 0.2f, 0.2f)};
    // In order of creation: the floor is 0, the chain links 1 to 8 and the boxes 9 to 12. The test
    // relies on these indices.
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit ChainWorld(std::unique_ptr<btSequentialImpulseConstraintSolver> used)
        : solver(std::move(used)) {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(),
                                                          &configuration);
        world->setGravity(btVector3(0, -9.81f, 0));
        // Half a unit thick on each side of its centre at -0.5, so the floor's surface lies at y =
        // 0.
        Add(0, floorShape, btVector3(0, -0.5f, 0));
        btRigidBody* previous = nullptr;
        for (int i = 0; i < 8; ++i) {
            btRigidBody* link = Add(1, capsule, btVector3(0.5f * static_cast<float>(i), 2.0f, 0),
                                    btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI));
            if (previous) {
                // Pivots half a link apart, frames turned so the twist axis runs along the chain.
                btTransform inPrevious(btQuaternion::getIdentity(), btVector3(0, -0.25f, 0));
                // The quarter turn about z points a link's local y along world -x. For links at x
                // = 0 and 0.5 the pivots are 0 + 0.25 and 0.5 - 0.25, so they meet at 0.25 and the
                // joint starts without strain.
                btTransform inLink(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0));
                auto joint =
                    std::make_unique<btConeTwistConstraint>(*previous, *link, inPrevious, inLink);
                joint->setLimit(0.5f, 0.3f, 0.1f);
                // True turns off collision between the two linked bodies, whose ends touch from
                // the start.
                world->addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
            previous = link;
        }
        // Boxes 0.4 high at a spacing of 0.41 start with gaps of 0.01, and each is turned 0.1 rad
        // further than the one below.
        for (int i = 0; i < 4; ++i)
            Add(2, box, btVector3(1.5f, 0.2f + 0.41f * static_cast<float>(i), 0.8f),
                btQuaternion(btVector3(0, 1, 0), 0.1f * static_cast<float>(i)));
        // Something to slide: a box thrown along the floor.
        bodies.back()->setLinearVelocity(btVector3(-2, 0, 0));
    }
    ~ChainWorld() {
        // The world holds plain pointers to joints and bodies, so they are taken out while all of
        // them still exist.
        for (auto& joint : joints) world->removeConstraint(joint.get());
        for (auto& body : bodies) world->removeRigidBody(body.get());
    }

    btRigidBody* Add(float mass, btCollisionShape& shape, const btVector3& at,
                     const btQuaternion& turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0, 0, 0);
        // Mass 0 keeps the inertia at zero, which makes the body static in Bullet.
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &shape, inertia));
        // Set before the body is added, because the world works out its broadphase bounds from
        // this pose on adding.
        body->setWorldTransform(btTransform(turn, at));
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        // Stays valid as the vector grows: only the owning pointers move, not the bodies.
        return bodies.back().get();
    }
};

TEST(RowSolver, StepsAWorldOfJointsAndContactsToBulletsBits) {
    ChainWorld bullet(std::make_unique<btSequentialImpulseConstraintSolver>());
    ChainWorld ours(std::make_unique<RowSolver>());
    int touching = 0;
    for (int step = 0; step < 250; ++step) {
        // With zero substeps Bullet advances by exactly the given time, once per call, so both
        // worlds take the same 250 steps of 0.02 s, 5 s in all.
        bullet.world->stepSimulation(0.02f, 0, 0.02f);
        ours.world->stepSimulation(0.02f, 0, 0.02f);
        for (std::size_t i = 0; i < bullet.bodies.size(); ++i) {
            const btTransform& a = bullet.bodies[i]->getWorldTransform();
            const btTransform& b = ours.bodies[i]->getWorldTransform();
            SCOPED_TRACE(::testing::Message() << "step " << step << ", body " << i);
            ASSERT_TRUE(SameVector(a.getOrigin(), b.getOrigin()));
            for (int r = 0; r < 3; ++r) ASSERT_TRUE(SameVector(a.getBasis()[r], b.getBasis()[r]));
            // Velocities are compared as well, so a difference shows even in a step where the
            // poses still match.
            ASSERT_TRUE(SameVector(bullet.bodies[i]->getLinearVelocity(),
                                   ours.bodies[i]->getLinearVelocity()));
        }
        for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m)
            touching += ours.dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
    }
    EXPECT_GT(touching, 0) << "the bodies met the floor and each other";
    // The chain came down and lies on the floor, not through it.
    for (std::size_t i = 1; i <= 8; ++i) {
        float y = ours.bodies[i]->getWorldTransform().getOrigin().y();
        EXPECT_GT(y, 0.0f);
        EXPECT_LT(y, 0.5f);
    }
}

}  // namespace
}  // namespace Platform::Testing
