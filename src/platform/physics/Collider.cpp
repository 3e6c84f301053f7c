#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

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
