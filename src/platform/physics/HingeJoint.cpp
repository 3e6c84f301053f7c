/*
 * Turns an axis and two limits in degrees into a Bullet hinge. The base class holds the anchor and
 * the connected body; the methods here supply the joint frame's rotation and the constraint built
 * from it.
 */
#include "platform/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/detail/JointFrame.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(HingeJoint)

void HingeJoint::SetLimits(float minDegrees, float maxDegrees) {
    minLimit = minDegrees;
    maxLimit = maxDegrees;
    // Bullet gets the limits in CreateConstraint, so a registered joint has to be rebuilt to take
    // new ones.
    LimitsChanged();
}

void HingeJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    v.Field("axis", axis);
    v.Field("useLimits", useLimits);
    v.Field("minLimit", minLimit);
    v.Field("maxLimit", maxLimit);
}

glm::quat HingeJoint::LocalFrameRotation() const {
    // Bullet's hinge turns about the frame's Z axis.
    glm::quat toX = detail::FrameFromAxes(axis, glm::vec3(0, 1, 0));
    // The quarter turn about Y carries Z onto X, which toX lays along `axis`.
    return toX * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
}

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(btRigidBody& a, btRigidBody* b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) {
    auto hinge = b ? std::make_unique<btHingeConstraint>(a, *b, frameA, frameB)
                   : std::make_unique<btHingeConstraint>(a, frameA);
    // Without this call Bullet leaves the hinge free to turn.
    if (useLimits) hinge->setLimit(glm::radians(minLimit), glm::radians(maxLimit));
    return hinge;
}

}  // namespace Platform
