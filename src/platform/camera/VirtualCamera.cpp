/*
 * Moves a virtual camera's own transform towards its targets. Enabling takes a fresh serial from
 * the rig and joins its list; the rig then calls UpdatePose, which settles the position first and
 * aims from there.
 */
#include "platform/camera/VirtualCamera.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/camera/CameraRig.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// The share of a gap closed in `deltaTime` by a time constant `damping`;
// exponential, so the result does not depend on the frame rate.
float DampingFactor(float damping, float deltaTime) {
    if (damping <= 0.0f) return 1.0f;
    // With damping 0.25, one step of 0.25 s closes 1 - e^-1, about 0.63; two steps of 0.125 s each
    // leave 0.607 of the gap, and 0.607 squared is the same 0.37 left over.
    return 1.0f - std::exp(-deltaTime / damping);
}

// Keeps only the turn about the vertical axis by flattening the forward axis onto the ground
// plane, so a target's pitch and roll do not swing the offset.
glm::quat HeadingOf(const glm::quat& rotation) {
    glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    float yaw = std::atan2(forward.x, forward.z);
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

}  // namespace

void VirtualCamera::OnEnable() {
    auto& rig = GetScene().GetService<CameraRig>();
    activationSerial = rig.NextSerial();
    snapNext = true;
    rig.Add(*this);
}

void VirtualCamera::OnDisable() {
    // The rig may be absent here, and then there is no list to leave.
    if (auto* rig = GetScene().TryGetService<CameraRig>()) rig->Remove(*this);
}

glm::vec3 VirtualCamera::DesiredPosition(const Transform& target) const {
    switch (BindingMode) {
        case CameraBinding::World:
            return target.Position() + FollowOffset;
        case CameraBinding::Target:
            return target.Position() + target.Rotation() * FollowOffset;
        case CameraBinding::TargetYaw:
            return target.Position() + HeadingOf(target.Rotation()) * FollowOffset;
    }
    // Reached only by a value outside the enumeration, which is treated as World.
    return target.Position() + FollowOffset;
}

void VirtualCamera::UpdatePose(float deltaTime) {
    Transform& self = GetTransform();
    bool snap = snapNext;
    // The snap is used up even when no target is set, so a target assigned later is approached
    // with damping.
    snapNext = false;
    if (Transform* target = Follow.Get()) {
        glm::vec3 desired = DesiredPosition(*target);
        glm::vec3 position = self.Position();
        float k = snap ? 1.0f : DampingFactor(PositionDamping, deltaTime);
        self.SetPosition(position + (desired - position) * k);
    }
    if (Transform* target = LookAt.Get()) {
        glm::vec3 direction = target->Position() + LookAtOffset - self.Position();
        // Closer than about 0.00001 units there is no usable direction and normalizing would
        // divide by almost zero, so the rotation stays as it is.
        if (glm::dot(direction, direction) < 1e-10f) return;
        direction = glm::normalize(direction);
        glm::vec3 up(0, 1, 0);
        // Within about 0.8 degrees of vertical, the usual up axis is nearly parallel to the view
        // and gives no stable sideways axis.
        if (std::abs(direction.y) > 0.9999f) up = glm::vec3(0, 0, 1);
        glm::quat desired = glm::quatLookAtLH(direction, up);
        float k = snap ? 1.0f : DampingFactor(AimDamping, deltaTime);
        self.SetRotation(k >= 1.0f ? desired
                                   : glm::normalize(glm::slerp(self.Rotation(), desired, k)));
    }
}

void VirtualCamera::VisitFields(FieldVisitor& v) {
    v.Field("Follow", Follow);
    v.Field("LookAt", LookAt);
    v.Field("Priority", Priority);
    v.Field("FollowOffset", FollowOffset);
    v.Field("BindingMode", BindingMode);
    v.Field("LookAtOffset", LookAtOffset);
    v.Field("PositionDamping", PositionDamping);
    v.Field("AimDamping", AimDamping);
    v.Field("FieldOfView", FieldOfView);
    v.Field("OrthographicSize", OrthographicSize);
}

PLATFORM_REGISTER_COMPONENT(VirtualCamera)

}  // namespace Platform
