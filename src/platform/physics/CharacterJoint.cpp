#include "platform/physics/CharacterJoint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/detail/ConeTwist.h"
#include "platform/physics/detail/JointFrame.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(CharacterJoint)

void CharacterJoint::SetLimits(float swing1, float swing2, float twist) {
    swing1Limit = swing1;
    swing2Limit = swing2;
    twistLimit = twist;
    LimitsChanged();
}

void CharacterJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    v.Field("axis", axis);
    v.Field("swingAxis", swingAxis);
    v.Field("swing1Limit", swing1Limit);
    v.Field("swing2Limit", swing2Limit);
    v.Field("twistLimit", twistLimit);
}

glm::quat CharacterJoint::LocalFrameRotation() const {
    // Bullet's cone twists about the frame's X axis and swings about Y and Z.
    return detail::FrameFromAxes(axis, swingAxis);
}

std::unique_ptr<btTypedConstraint> CharacterJoint::CreateConstraint(btRigidBody& a, btRigidBody* b,
                                                                    const btTransform& frameA,
                                                                    const btTransform& frameB) {
    // Bullet's cone twist, measuring its angles once a step (ConeTwist.h).
    auto cone = b ? std::make_unique<detail::ConeTwist>(a, *b, frameA, frameB)
                  : std::make_unique<detail::ConeTwist>(a, frameA);
    // Bullet's first swing span is about the frame's Z axis, the second about
    // Y (our swingAxis).
    cone->setLimit(glm::radians(swing2Limit), glm::radians(swing1Limit), glm::radians(twistLimit));
    return cone;
}

}  // namespace Platform
