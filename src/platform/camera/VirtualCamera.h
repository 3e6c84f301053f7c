#pragma once
// A virtual camera: a camera position the game directs (follow this
// character, look at it) without owning the rendering camera. The camera
// brain places the rendering Camera at the live virtual camera: the highest
// Priority among the enabled ones on active objects, the most recently
// enabled winning a tie. So switching shots is enabling a camera object
// (or raising a priority), never moving the rendering camera by hand.
//
// Each frame, in the late step, an enabled virtual camera moves its own
// transform:
//   - with Follow set, towards the target position plus FollowOffset
//     (BindingMode says in which frame the offset is read), smoothed by
//     PositionDamping;
//   - with LookAt set, turns its forward axis towards the target position
//     plus LookAtOffset, smoothed by AimDamping.
// Without a target the camera keeps its authored pose on that count.
// Damping is a time constant in seconds: after one damping time about 63%
// of the gap is closed, after three about 95%; 0 snaps. The first update
// after the camera is enabled (or after SnapToTargets) snaps as well, so a
// shot never starts by sweeping in from a stale place.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {

enum class CameraBinding : std::int32_t {
    World = 0,      // the offset is in world axes (a fixed over-the-shoulder angle)
    Target = 1,     // the offset turns with the target's full rotation
    TargetYaw = 2,  // the offset turns with the target's heading only (a chase camera)
};

class VirtualCamera : public Component {
public:
    Ref<Transform> Follow;
    Ref<Transform> LookAt;
    // Higher wins; 10 is the usual default.
    std::int32_t Priority = 10;

    glm::vec3 FollowOffset{0.0f, 6.0f, -7.0f};
    CameraBinding BindingMode = CameraBinding::World;
    glm::vec3 LookAtOffset{0.0f, 1.0f, 0.0f};
    // Seconds (time constants); 0 snaps.
    float PositionDamping = 0.25f;
    float AimDamping = 0.1f;

    // Lens, copied into the rendering Camera while this camera is live:
    // vertical field of view in degrees (perspective cameras) and half the
    // vertical extent in world units (orthographic cameras).
    float FieldOfView = 60.0f;
    float OrthographicSize = 5.0f;

    // The next update jumps straight to the targets (after a teleport).
    void SnapToTargets() { snapNext = true; }
    // Grows every time a virtual camera is enabled: the tie-break of the brain.
    std::uint64_t ActivationSerial() const { return activationSerial; }

    // Moves this camera's transform for the frame; called by the camera rig.
    void UpdatePose(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    glm::vec3 DesiredPosition(const Transform& target) const;
    std::uint64_t activationSerial = 0;
    bool snapNext = true;
};

}  // namespace Platform
