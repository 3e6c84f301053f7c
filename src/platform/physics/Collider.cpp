#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace Platform {

Collider::Collider() = default;

Collider::~Collider() {
    // OnDisable always runs first; this only guards a collider freed while
    // still registered, so Bullet never keeps a dangling body.
    if (inWorld && world) world->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    if (inWorld) world->ReaddCollider(*this);
}

void Collider::SetCenter(const glm::vec3& offset) {
    center = offset;
    if (!inWorld) return;
    // The body's origin moves; the pose is re-derived on re-adding.
    world->ReaddCollider(*this);
}

void Collider::ShapeChanged() {
    shapeStale = !inWorld;
    if (inWorld)
        world->RebuildShape(*this);
    else if (IsActiveAndEnabled())
        // It could not join with the old fields; try again with the new ones.
        GetScene().GetService<PhysicsWorld>().AddCollider(*this);
}

bool Collider::WorldBounds(glm::vec3& lower, glm::vec3& upper) const {
    if (!inWorld || !shape) return false;
    // The pose a query pushes before it runs (the same as the step's), with
    // the shape as built: a scale change reaches the shape only at the step.
    const Transform& transform = GetTransform();
    glm::quat rotation = transform.Rotation();
    btVector3 low, high;
    shape->getAabb(
        detail::ToBullet(transform.Position() + rotation * (center * builtScale), rotation), low,
        high);
    lower = detail::ToGlm(low);
    upper = detail::ToGlm(high);
    return true;
}

void Collider::OnEnable() {
    GetScene().GetService<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world) world->RemoveCollider(*this);
}

void Collider::OnLayerChanged() {
    if (inWorld) world->ReaddCollider(*this);
}

void Collider::VisitFields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger);
    v.Field("center", center);
}

}  // namespace Platform
