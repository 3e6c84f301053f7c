#include "platform/physics/detail/RowSolver.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform::detail {

namespace {

#if defined(__SSE2__)

inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(static_cast<const btScalar*>(v));
}

// x0 * y0 + x1 * y1 + x2 * y2 in lane 0, summed left to right as the scalar
// dot product sums it.
inline float Dot3(__m128 a, __m128 b) {
    __m128 p = _mm_mul_ps(a, b);
    __m128 y = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    __m128 z = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, y), z));
}

// The velocity change a body's side of the row makes in the direction of
// the row, from what the passes so far gave it.
inline float RowVelocity(const btSolverBody& body, const btVector3& normal,
                         const btVector3& crossNormal) {
    float linear = Dot3(Load(normal), Load(body.m_deltaLinearVelocity));
    float angular = Dot3(Load(crossNormal), Load(body.m_deltaAngularVelocity));
    return linear + angular;
}

// The impulse's change of the body's velocities: (normal * inverse mass *
// impulse) * linear factor, and angular component * (impulse * angular
// factor), lane by lane; the fourth lane (unused) gets nothing added.
inline void ApplyImpulse(btSolverBody& body, const btVector3& normal,
                         const btVector3& angularComponent, float impulse) {
    if (!body.m_originalBody) return;
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 magnitude = _mm_set1_ps(impulse);
    float* linear = static_cast<btScalar*>(body.m_deltaLinearVelocity);
    float* angular = static_cast<btScalar*>(body.m_deltaAngularVelocity);
    __m128 dv = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), magnitude),
                           Load(body.m_linearFactor));
    __m128 dw =
        _mm_mul_ps(Load(angularComponent), _mm_mul_ps(magnitude, Load(body.m_angularFactor)));
    _mm_storeu_ps(linear, _mm_add_ps(_mm_loadu_ps(linear), _mm_and_ps(dv, xyz)));
    _mm_storeu_ps(angular, _mm_add_ps(_mm_loadu_ps(angular), _mm_and_ps(dw, xyz)));
}

#else

// Without SSE2 (an ARM phone, say) the same arithmetic one float at a time,
// through Bullet's own scalar helpers.
inline float RowVelocity(const btSolverBody& body, const btVector3& normal,
                         const btVector3& crossNormal) {
    return normal.dot(body.m_deltaLinearVelocity) + crossNormal.dot(body.m_deltaAngularVelocity);
}

inline void ApplyImpulse(btSolverBody& body, const btVector3& normal,
                         const btVector3& angularComponent, float impulse) {
    body.internalApplyImpulse(normal * body.internalGetInvMass(), angularComponent, impulse);
}

#endif

// The unclamped impulse change the row asks for.
inline float WantedImpulse(const btSolverBody& bodyA, const btSolverBody& bodyB,
                           const btSolverConstraint& row) {
    float delta = row.m_rhs - static_cast<float>(row.m_appliedImpulse) * row.m_cfm;
    const float velocityA = RowVelocity(bodyA, row.m_contactNormal1, row.m_relpos1CrossNormal);
    const float velocityB = RowVelocity(bodyB, row.m_contactNormal2, row.m_relpos2CrossNormal);
    delta -= velocityA * row.m_jacDiagABInv;
    delta -= velocityB * row.m_jacDiagABInv;
    return delta;
}

inline btScalar Residual(float delta, const btSolverConstraint& row) {
    return static_cast<btScalar>(delta * (1. / row.m_jacDiagABInv));
}

// A row's impulse kept within its limits: a joint or friction row has both,
// a contact row only the lower one.
template <bool UpperLimit>
btScalar SolveClampedRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row) {
    float delta = WantedImpulse(bodyA, bodyB, row);
    const float applied = row.m_appliedImpulse;
    const float sum = applied + delta;
    if (sum < row.m_lowerLimit) {
        delta = row.m_lowerLimit - applied;
        row.m_appliedImpulse = row.m_lowerLimit;
    } else if (UpperLimit && sum > row.m_upperLimit) {
        delta = row.m_upperLimit - applied;
        row.m_appliedImpulse = row.m_upperLimit;
    } else {
        row.m_appliedImpulse = sum;
    }
    ApplyImpulse(bodyA, row.m_contactNormal1, row.m_angularComponentA, delta);
    ApplyImpulse(bodyB, row.m_contactNormal2, row.m_angularComponentB, delta);
    return Residual(delta, row);
}

}  // namespace

btScalar SolveRow(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row) {
    return SolveClampedRow<true>(bodyA, bodyB, row);
}

btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB,
                            const btSolverConstraint& row) {
    return SolveClampedRow<false>(bodyA, bodyB, row);
}

RowSolver::RowSolver() {
    UseOwnRows();
}

void RowSolver::UseOwnRows() {
    m_resolveSingleConstraintRowGeneric = &SolveRow;
    m_resolveSingleConstraintRowLowerLimit = &SolveRowLowerLimit;
}

btScalar RowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                 btPersistentManifold** manifolds, int numManifolds,
                                                 btTypedConstraint** constraints,
                                                 int numConstraints,
                                                 const btContactSolverInfo& info,
                                                 btIDebugDraw* debugDrawer) {
    btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    UseOwnRows();
    return result;
}

}  // namespace Platform::detail
