/*
 * Keeps a body's settings and passes velocity and force calls on to the Bullet body that its
 * collider holds. A setter stores its value first and then reports through
 * PhysicsWorld::BodyChanged, so the new value is in place when the world is told. Velocities,
 * forces and torques go straight to the body, while accelerations are summed in pending fields.
 * Calls that touch the body look it up afresh through LiveBody and cope with null, and those that
 * change its motion also skip kinematic bodies.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/scene/Scene.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(Rigidbody)

using detail::ToBullet;
using detail::ToGlm;

// The pointer is borrowed from the collider's bulletBody. It is null without a collider or while
// that collider is out of the world, so callers must test it.
btRigidBody* Rigidbody::LiveBody() const {
    return collider && collider->InWorld() ? collider->bulletBody.get() : nullptr;
}

void Rigidbody::SetMass(float kilograms) {
    // The negated test also rejects NaN, which a plain `kilograms <= 0` would let through.
    if (!(kilograms > 0.0f)) {
        Log::Error("physics", "[{}] Rigidbody.mass must be above 0, got {}; keeping {}",
                   GetSceneObject().Path(), kilograms, mass);
        return;
    }
    mass = kilograms;
    Reconfigure();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    Reconfigure();
}

void Rigidbody::SetUseGravity(bool enabled) {
    if (useGravity == enabled) return;
    useGravity = enabled;
    Reconfigure();
}

void Rigidbody::SetDrag(float perSecond) {
    // A negative drag becomes 0, and so does NaN, because std::max returns its first argument when
    // the comparison fails.
    drag = std::max(0.0f, perSecond);
    Reconfigure();
}

void Rigidbody::SetAngularDrag(float perSecond) {
    angularDrag = std::max(0.0f, perSecond);
    Reconfigure();
}

void Rigidbody::SetDetectCollisions(bool enabled) {
    if (detectCollisions == enabled) return;
    detectCollisions = enabled;
    // Its colliders join or leave even though none may be in the world now.
    if (!IsActiveAndEnabled()) return;
    // Reconfigure would not do here: it stays silent while no collider is in the world, which
    // would block switching collisions back on.
    if (PhysicsWorld* world = GetScene().TryGetService<PhysicsWorld>()) world->BodyChanged(*this);
}

void Rigidbody::Reconfigure() {
    if (collider && collider->InWorld()) collider->world->BodyChanged(*this);
}

glm::vec3 Rigidbody::Position() const {
    btRigidBody* body = LiveBody();
    if (!body) return GetTransform().Position();
    const btTransform& pose = body->getWorldTransform();
    // The body's origin sits at the collider's centre, so the scaled, rotated centre offset is
    // taken off. With centre (0, 1, 0), scale 2 and no rotation, a body at height 5 gives an
    // object at height 3.
    return ToGlm(pose.getOrigin()) -
           ToGlm(pose.getRotation()) * (collider->Center() * collider->builtScale);
}

glm::quat Rigidbody::Rotation() const {
    btRigidBody* body = LiveBody();
    return body ? ToGlm(body->getWorldTransform().getRotation()) : GetTransform().Rotation();
}

glm::vec3 Rigidbody::LinearVelocity() const {
    btRigidBody* body = LiveBody();
    return body ? ToGlm(body->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetLinearVelocity(const glm::vec3& velocity) {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) {
        body->setLinearVelocity(ToBullet(velocity));
        body->activate(true);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    btRigidBody* body = LiveBody();
    return body ? ToGlm(body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) {
        body->setAngularVelocity(ToBullet(velocity));
        body->activate(true);
    }
}

void Rigidbody::AddAcceleration(const glm::vec3& acceleration) {
    // Only summed here, without waking the body as AddForce does.
    if (LiveBody() && !isKinematic) pendingAcceleration += acceleration;
}

void Rigidbody::AddAngularAcceleration(const glm::vec3& acceleration) {
    if (LiveBody() && !isKinematic) pendingAngularAcceleration += acceleration;
}

void Rigidbody::AddForce(const glm::vec3& force) {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) {
        // Bullet clears forces after each step, so this acts on the next one.
        body->applyCentralForce(ToBullet(force));
        body->activate(true);
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque) {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) {
        body->applyTorque(ToBullet(torque));
        body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* body = LiveBody();
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) body->activate(true);
}

void Rigidbody::Sleep() {
    if (btRigidBody* body = LiveBody(); body && !isKinematic) {
        // Velocities are cleared first, so the body does not resume its old motion when woken.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::OnEnable() {
    // VisitFields hands mass over without SetMass's check, so a bad value is caught here before
    // the world hears of the body.
    if (!(mass > 0.0f)) {
        Log::Error("physics", "[{}] Rigidbody.mass must be above 0, got {}; using 1",
                   GetSceneObject().Path(), mass);
        mass = 1.0f;
    }
    GetScene().GetService<PhysicsWorld>().BodyChanged(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = GetScene().TryGetService<PhysicsWorld>()) world->BodyChanged(*this);
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    v.Field("mass", mass);
    v.Field("isKinematic", isKinematic);
    v.Field("useGravity", useGravity);
    v.Field("drag", drag);
    v.Field("angularDrag", angularDrag);
    v.Field("detectCollisions", detectCollisions);
}

}  // namespace Platform
