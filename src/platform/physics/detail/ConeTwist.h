#pragma once
// Bullet's cone twist with the joint's swing and twist measured once a step.
// The solver asks a joint first how many rows it needs (which limits it is
// past) and then for the rows; Bullet's cone twist works out its swing and
// twist (quaternions, arc cosines, the ellipse of the cone) for each
// question. This one keeps the first answer for the rows when the bodies
// have not moved in between, and writes the rows as Bullet does: the same
// bits, half the angle work.
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

namespace Platform::detail {

class ConeTwist : public btConeTwistConstraint {
public:
    using btConeTwistConstraint::btConeTwistConstraint;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    // The rows from the angles of the last getInfo1 at poses `a` and `b`.
    void WriteRows(btConstraintInfo2* info, const btTransform& a, const btTransform& b) const;
    // Whether the rows are ones WriteRows knows (no motor, no locked cone).
    bool PlainRows();

    bool anglesFresh = false;
    btTransform measuredA, measuredB;
};

}  // namespace Platform::detail
