#pragma once
// Rigidbody: makes the collider on its object a moving body.
//
//   dynamic (isKinematic false): Bullet moves it under gravity, forces and
//     contacts; after each step its pose is written to its object (world
//     pose, so the object may have a parent). Setting the object's transform
//     teleports the body.
//   kinematic (isKinematic true): it follows its object's transform before
//     every step; Bullet derives its velocity from the move, so it pushes
//     dynamic bodies and is seen by triggers. Contacts never push it.
//
// The body needs a Collider on the same object (the first one to join the
// world carries it). Switching isKinematic at run time keeps the body's
// joints (the ragdoll's kinematic <-> dynamic switch); a body that turns
// dynamic starts at rest (give it a push with SetLinearVelocity after the
// switch).
//
// detectCollisions (true by default) off takes the body and every collider of
// its object out of the physics world altogether: no contacts, no events, no
// query hits, no cost per step; joints on the body wait. Switched on again,
// the body joins at its object's current pose, at rest (a standing
// character's ragdoll bones are out until it falls). It applies while the
// Rigidbody is enabled; a disabled one leaves its colliders static and in.
//
// Velocity and force calls act on the body in the world; while the object is
// inactive, has no collider or is out of the world they do nothing.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.h"

class btRigidBody;

namespace Platform {

class Collider;

class Rigidbody : public Component {
public:
    // Kilograms; must be above 0 (1 by default).
    float Mass() const { return mass; }
    void SetMass(float kilograms);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool enabled);
    // Per second: each step shrinks the velocity by 1 / (1 + drag * dt);
    // 0 is none. Angular drag is 0.05 by default, linear 0.
    float Drag() const { return drag; }
    void SetDrag(float perSecond);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float perSecond);
    bool DetectCollisions() const { return detectCollisions; }
    void SetDetectCollisions(bool enabled);

    // The pose of the body's object as the physics world has it (the object's
    // own pose when the body is not in the world).
    glm::vec3 Position() const;
    glm::quat Rotation() const;

    // World space, m/s and rad/s. Setting wakes a sleeping body.
    glm::vec3 LinearVelocity() const;
    void SetLinearVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    // A mass-independent change for the next step: the velocity grows by
    // acceleration * dt (m/s^2, rad/s^2), whatever the mass and inertia.
    // Calls within one step add up. Dynamic bodies only.
    void AddAcceleration(const glm::vec3& acceleration);
    void AddAngularAcceleration(const glm::vec3& acceleration);
    // A force (N) at the centre of mass and a torque (N m) for the next step.
    void AddForce(const glm::vec3& force);
    void AddTorque(const glm::vec3& torque);

    // Bullet puts resting bodies to sleep; a sleeping body ignores forces
    // until woken. Kinematic bodies never sleep.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // The collider carrying this body, or nullptr when none is in the world.
    Collider* GetCollider() const { return collider; }

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    friend class PhysicsWorld;

    void Reconfigure();
    // The Bullet body this drives, when it is in the world.
    btRigidBody* LiveBody() const;

    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool detectCollisions = true;

    Collider* collider = nullptr;
    glm::vec3 pendingAcceleration{0.0f};
    glm::vec3 pendingAngularAcceleration{0.0f};
};

}  // namespace Platform
