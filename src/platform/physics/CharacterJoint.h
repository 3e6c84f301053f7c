#pragma once
// CharacterJoint: a ball-and-socket joint with a twist about `axis` and a
// swing cone, for shoulders, hips, neck and spine. Limits are degrees:
// twistLimit is the half-range of the twist about `axis`; swing1Limit the
// half-angle of the swing about `swingAxis`; swing2Limit about the axis
// perpendicular to both. Axes are in the object's local space.
#include "platform/physics/Joint.h"

namespace Platform {

class CharacterJoint : public Joint {
public:
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;
    float twistLimit = 20.0f;

    // Applies changed limits to a joint already in the world.
    void SetLimits(float swing1, float swing2, float twist);

    void VisitFields(FieldVisitor& v) override;

protected:
    glm::quat LocalFrameRotation() const override;
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody* b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
};

}  // namespace Platform
