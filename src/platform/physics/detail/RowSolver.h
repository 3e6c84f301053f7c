#pragma once
// Bullet's sequential impulse solver with its per-row work done four lanes
// at a time. The library is built without SIMD here, so each of the ten
// passes over a ragdoll's joint rows, contacts and friction went through
// scalar row functions; these do the same arithmetic in the same order
// (each product and sum rounded as the scalar code rounds it), so a step
// gives the same bits as Bullet's own solver, only sooner. A processor
// without SSE2 gets the same functions one float at a time.
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace Platform::detail {

// One row of a joint or a friction direction: the impulse clamped to the
// row's lower and upper limits. Returns the row's residual as Bullet's
// scalar row function does.
btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row);
// One contact row: the impulse only kept from going below the lower limit.
btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB,
                            const btSolverConstraint& row);

class RowSolver : public btSequentialImpulseConstraintSolver {
public:
    RowSolver();

protected:
    // Bullet picks its row functions again when a group's set-up sees a new
    // solver mode; ours go back in right after.
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;

private:
    void UseOwnRows();
};

}  // namespace Platform::detail
