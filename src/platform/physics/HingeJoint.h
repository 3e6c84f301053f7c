#pragma once
// HingeJoint: one rotational degree of freedom about `axis` (object local
// space), for knees and elbows. With useLimits the angle from the rest pose
// stays within [minLimit, maxLimit] degrees.
#include "platform/physics/Joint.h"

namespace Platform {

class HingeJoint : public Joint {
public:
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    bool useLimits = true;
    float minLimit = -90.0f;
    float maxLimit = 90.0f;

    // Applies changed limits to a joint already in the world.
    void SetLimits(float minDegrees, float maxDegrees);

    void VisitFields(FieldVisitor& v) override;

protected:
    glm::quat LocalFrameRotation() const override;
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody* b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
};

}  // namespace Platform
