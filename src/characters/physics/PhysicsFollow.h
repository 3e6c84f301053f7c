#pragma once
// PhysicsFollow: the active part of a ragdoll bone. On an object with a
// Rigidbody, while its weight is not 0, every physics step pulls the body
// towards its target point and turns it back to the world orientation the
// object had when the component started. Both pulls are accelerations that
// ignore mass and inertia, so one gain reads the same on a hand and a chest.
//
// An animated (kinematic) body ignores the pull: it acts only while the
// character lies as a ragdoll, where it makes the body struggle towards its
// pose instead of lying limp. The target is placed once per period of
// non-zero weight, one unit above the body; afterwards it stays where it is
// (or where its parent takes it), so give it a parent that follows the
// character (see HipRegdollComponent).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Rigidbody;
class Transform;
}  // namespace Platform

namespace Arena {

class PhysicsFollow : public Platform::Component {
public:
    // How far above the body the target is placed when the pull begins.
    static constexpr glm::vec3 TargetLift{0.0f, 1.0f, 0.0f};

    // The point the body is pulled towards.
    Platform::Ref<Platform::Transform> target;
    bool followPosition = true;
    bool followRotation = true;
    // Gain of the position pull: m/s^2 per metre to the target, before the
    // weight (a few units; about 10 holds a bone against gravity one metre
    // below its target).
    float ReachForce = 0.0f;
    // Gain of the orientation pull: rad/s^2 per degree away from the start
    // orientation, before the weight (typically 0.01 to 0.2).
    float ReachTorque = 0.0f;
    // Blend of both pulls, 0 to 1; exactly 0 switches the follower off.
    float weight = 0.0f;
    // The Rigidbody on the same object, fetched at start.
    Platform::Ref<Platform::Rigidbody> body;
    // The object's world orientation at start: the body is always pulled
    // back to it, never to an animated pose.
    glm::quat rotateOnStart{1.0f, 0.0f, 0.0f, 0.0f};
    // The target has been placed since the weight last became non-zero.
    bool resetTargetPosition = false;

    // Sets the weight; it takes effect at the next physics step.
    void Weight(float value) { weight = value; }

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckFields(std::vector<Platform::FieldProblem>& problems) const override;
    void OnStart() override;
    void FixedUpdate() override;

private:
    void FollowPosition();
    void FollowRotation();
    // Angles of [0, 360) to signed angles in (-180, 180]: the short way back.
    static glm::vec3 ClamDeltaRotation(glm::vec3 degrees);
};

}  // namespace Arena
