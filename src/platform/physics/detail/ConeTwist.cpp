/*
 * Feeds Bullet's solver the rows of a cone twist joint without measuring its angles twice. The
 * base getInfo1 measures swing and twist and counts the rows; the override then notes both body
 * poses. If getInfo2 finds those poses unchanged and the joint in a plain mode, WriteRows fills
 * the rows from the stored measurement. Otherwise the base getInfo2 does the work and measures
 * again. getInfo1 must therefore run before each getInfo2 that is to take the short path.
 */
#include "platform/physics/detail/ConeTwist.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>

namespace Platform::detail {

namespace {
// The cone twist keeps the swing and twist it measured in private members,
// with no getter. An explicit instantiation may name a private member (the
// standard exempts it from access checks), so they are named once, here.
template <class Tag, typename Tag::type Member>
struct Expose {
    // Instantiating Expose defines this friend, and the declaration inside the tag struct lets a
    // call such as MemberOf(SwingAxis{}) find it by its argument. Type must match the member's
    // declared type exactly, or the instantiation does not compile.
    friend typename Tag::type MemberOf(Tag) { return Member; }
};
#define ARENA_CONE_TWIST_MEMBER(TagName, Type, member) \
    struct TagName {                                   \
        using type = Type btConeTwistConstraint::*;    \
        friend type MemberOf(TagName);                 \
    };                                                 \
    template struct Expose<TagName, &btConeTwistConstraint::member>
ARENA_CONE_TWIST_MEMBER(SwingAxis, btVector3, m_swingAxis);
ARENA_CONE_TWIST_MEMBER(TwistAxis, btVector3, m_twistAxis);
ARENA_CONE_TWIST_MEMBER(SwingCorrection, btScalar, m_swingCorrection);
ARENA_CONE_TWIST_MEMBER(TwistCorrection, btScalar, m_twistCorrection);
ARENA_CONE_TWIST_MEMBER(Flags, int, m_flags);
ARENA_CONE_TWIST_MEMBER(LinearErp, btScalar, m_linERP);
ARENA_CONE_TWIST_MEMBER(LinearCfm, btScalar, m_linCFM);
ARENA_CONE_TWIST_MEMBER(AngularCfm, btScalar, m_angCFM);
ARENA_CONE_TWIST_MEMBER(UsesObsoleteSolve, bool, m_useSolveConstraintObsolete);
#undef ARENA_CONE_TWIST_MEMBER

bool SamePose(const btTransform& x, const btTransform& y) {
    // Compares bits, not values: 0 and -0 count as different, which merely sends getInfo2 down the
    // base path.
    return std::memcmp(&x, &y, sizeof(btTransform)) == 0;
}

void SetRow(btScalar* row, const btVector3& v) {
    row[0] = v[0];
    row[1] = v[1];
    row[2] = v[2];
}
}  // namespace

void ConeTwist::getInfo1(btConstraintInfo1* info) {
    btConeTwistConstraint::getInfo1(info);
    // Set only after the base call, which has just measured the angles at the poses copied below.
    anglesFresh = true;
    measuredA = getRigidBodyA().getCenterOfMassTransform();
    measuredB = getRigidBodyB().getCenterOfMassTransform();
}

bool ConeTwist::PlainRows() {
    // These modes need rows that WriteRows does not produce, so they stay with the base class.
    if (this->*MemberOf(UsesObsoleteSolve{}) || isMotorEnabled()) return false;
    // A cone narrower than this on both sides is held by two rows.
    return !(getSwingSpan1() < getFixThresh() && getSwingSpan2() < getFixThresh());
}

void ConeTwist::getInfo2(btConstraintInfo2* info) {
    const btTransform& a = getRigidBodyA().getCenterOfMassTransform();
    const btTransform& b = getRigidBodyB().getCenterOfMassTransform();
    bool fresh = anglesFresh && SamePose(a, measuredA) && SamePose(b, measuredB);
    // One measurement serves one getInfo2 call; a second call without a new getInfo1 goes to the
    // base.
    anglesFresh = false;
    if (fresh && PlainRows())
        WriteRows(info, a, b);
    else
        btConeTwistConstraint::getInfo2(info);
}

void ConeTwist::WriteRows(btConstraintInfo2* info, const btTransform& transA,
                          const btTransform& transB) const {
    // Distance in scalars from one row to the next, so row i starts at i * skip in each array.
    const int skip = info->rowskip;
    const int flags = this->*MemberOf(Flags{});
    // The pivots held together: three rows along the world axes.
    info->m_J1linearAxis[0] = 1;
    info->m_J1linearAxis[skip + 1] = 1;
    info->m_J1linearAxis[2 * skip + 2] = 1;
    btVector3 a1 = transA.getBasis() * getFrameOffsetA().getOrigin();
    {
        // The skew matrix of -a1 times A's angular velocity w gives w x a1, the pivot's velocity
        // from A's spin. B's side has the opposite sign, so the rows measure A's pivot velocity
        // minus B's.
        btVector3 a1neg = -a1;
        a1neg.getSkewSymmetricMatrix(
            reinterpret_cast<btVector3*>(info->m_J1angularAxis),
            reinterpret_cast<btVector3*>(info->m_J1angularAxis + skip),
            reinterpret_cast<btVector3*>(info->m_J1angularAxis + 2 * skip));
    }
    info->m_J2linearAxis[0] = -1;
    info->m_J2linearAxis[skip + 1] = -1;
    info->m_J2linearAxis[2 * skip + 2] = -1;
    btVector3 a2 = transB.getBasis() * getFrameOffsetB().getOrigin();
    a2.getSkewSymmetricMatrix(reinterpret_cast<btVector3*>(info->m_J2angularAxis),
                              reinterpret_cast<btVector3*>(info->m_J2angularAxis + skip),
                              reinterpret_cast<btVector3*>(info->m_J2angularAxis + 2 * skip));
    btScalar linearErp =
        (flags & BT_CONETWIST_FLAGS_LIN_ERP) ? this->*MemberOf(LinearErp{}) : info->erp;
    btScalar k = info->fps * linearErp;
    for (int j = 0; j < 3; ++j) {
        // The error is the gap from A's pivot to B's as a correcting speed. At 60 steps per second
        // and an ERP of 0.2, k is 12, so a gap of 0.01 asks for 0.12.
        info->m_constraintError[j * skip] =
            k * (a2[j] + transB.getOrigin()[j] - a1[j] - transA.getOrigin()[j]);
        info->m_lowerLimit[j * skip] = -SIMD_INFINITY;
        info->m_upperLimit[j * skip] = SIMD_INFINITY;
        if (flags & BT_CONETWIST_FLAGS_LIN_CFM) info->cfm[j * skip] = this->*MemberOf(LinearCfm{});
    }
    // The angular rows follow the three linear ones and must match the count from getInfo1. Twist
    // takes the fourth row when there is no swing row, otherwise the fifth.
    int row = 3 * skip;
    const btScalar relaxation = getRelaxationFactor();
    const btScalar angularK = info->fps * getBiasFactor();
    // Past the cone: one row pushing back along the swing axis.
    if (const_cast<ConeTwist*>(this)->getSolveSwingLimit()) {
        // `->*` binds tighter than `*`, so the member is read before scaling. A relaxation of 0.5
        // leaves a quarter of the axis, while the error below is not scaled by it.
        btVector3 axis = this->*MemberOf(SwingAxis{}) * relaxation * relaxation;
        SetRow(info->m_J1angularAxis + row, axis);
        SetRow(info->m_J2angularAxis + row, -axis);
        info->m_constraintError[row] = angularK * this->*MemberOf(SwingCorrection{});
        if (flags & BT_CONETWIST_FLAGS_ANG_CFM) info->cfm[row] = this->*MemberOf(AngularCfm{});
        // The impulse may not go negative, so the row can push back into the cone but never hold
        // the joint at its edge.
        info->m_lowerLimit[row] = 0;
        info->m_upperLimit[row] = SIMD_INFINITY;
        row += skip;
    }
    // Past the twist limit: one row turning back about the twist axis.
    if (const_cast<ConeTwist*>(this)->getSolveTwistLimit()) {
        const btScalar correction = this->*MemberOf(TwistCorrection{});
        btVector3 axis = this->*MemberOf(TwistAxis{}) * relaxation * relaxation;
        SetRow(info->m_J1angularAxis + row, axis);
        SetRow(info->m_J2angularAxis + row, -axis);
        info->m_constraintError[row] = angularK * correction;
        if (flags & BT_CONETWIST_FLAGS_ANG_CFM) info->cfm[row] = this->*MemberOf(AngularCfm{});
        if (getTwistSpan() > 0.0f) {
            // With a free twist range the row acts only in the direction of the correction: 0.1
            // allows impulses from 0 up, -0.1 from 0 down. A span of 0 locks the twist, so both
            // directions are open.
            info->m_lowerLimit[row] = correction > 0.0f ? 0 : -SIMD_INFINITY;
            info->m_upperLimit[row] = correction > 0.0f ? SIMD_INFINITY : 0;
        } else {
            info->m_lowerLimit[row] = -SIMD_INFINITY;
            info->m_upperLimit[row] = SIMD_INFINITY;
        }
    }
}

}  // namespace Platform::detail
