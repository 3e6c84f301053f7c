#include "characters/physics/PhysicsFollow.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(PhysicsFollow)

void PhysicsFollow::VisitFields(Platform::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("followPosition", followPosition);
    v.Field("followRotation", followRotation);
    v.Field("ReachForce", ReachForce);
    v.Field("ReachTorque", ReachTorque);
    v.Field("weight", weight);
    v.Field("body", body);
    v.Field("rotateOnStart", rotateOnStart);
    v.Field("resetTargetPosition", resetTargetPosition);
}

void PhysicsFollow::CheckFields(std::vector<Platform::FieldProblem>& problems) const {
    if (!(weight >= 0.0f && weight <= 1.0f))
        problems.push_back({"weight", fmt::format("{} is not a weight (0 to 1)", weight)});
}

void PhysicsFollow::OnStart() {
    rotateOnStart = GetTransform().Rotation();
    body = GetComponent<Platform::Rigidbody>();
    if (!body)
        Platform::Log::Error("characters",
                             "[{}] PhysicsFollow needs a Rigidbody on the same object; it pulls "
                             "nothing",
                             GetSceneObject().Path());
    if (followPosition && !target)
        Platform::Log::Error("characters",
                             "[{}] PhysicsFollow.target is not set; the position pull is off",
                             GetSceneObject().Path());
}

void PhysicsFollow::FixedUpdate() {
    if (weight == 0.0f) {
        resetTargetPosition = false;
        return;
    }
    // An animated (kinematic) body, or none, ignores both pulls: once the
    // target is placed there is nothing to do (most followers, on the
    // standing characters, stop here every step).
    Platform::Rigidbody* rb = body.Get();
    if ((!rb || rb->IsKinematic()) && !(followPosition && !resetTargetPosition && target.Get()))
        return;
    if (followPosition) FollowPosition();
    if (followRotation) FollowRotation();
}

void PhysicsFollow::FollowPosition() {
    Platform::Transform* goal = target.Get();
    if (!goal) return;
    if (!resetTargetPosition) {
        resetTargetPosition = true;
        goal->SetPosition(GetTransform().Position() + TargetLift);
    }
    Platform::Rigidbody* rb = body.Get();
    if (!rb || rb->IsKinematic()) return;
    rb->AddAcceleration((goal->Position() - rb->Position()) * (ReachForce * weight));
}

void PhysicsFollow::FollowRotation() {
    Platform::Rigidbody* rb = body.Get();
    // An animated body ignores the pull; skip the conversion that would feed it.
    if (!rb || rb->IsKinematic()) return;
    glm::quat delta = rotateOnStart * glm::inverse(rb->Rotation());
    glm::vec3 angles = ClamDeltaRotation(Platform::Transform::ToEuler(delta));
    // The angles in degrees serve as the magnitudes about the world axes;
    // the gain takes care of the units.
    rb->AddAngularAcceleration(angles * (ReachTorque * weight));
}

glm::vec3 PhysicsFollow::ClamDeltaRotation(glm::vec3 degrees) {
    for (int i = 0; i < 3; ++i)
        if (degrees[i] > 180.0f) degrees[i] -= 360.0f;
    return degrees;
}

}  // namespace Arena
