/*
 * Ties a joint's lifetime to the physics world: enabling registers it, disabling or destroying
 * removes it, and a changed limit has it rebuilt.
 */
#include "platform/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace Platform {

Joint::Joint() = default;

Joint::~Joint() {
    // Covers a joint destroyed while still registered.
    if (registered && world) world->RemoveJoint(*this);
}

void Joint::OnEnable() { GetScene().GetService<PhysicsWorld>().AddJoint(*this); }

void Joint::OnDisable() {
    if (world) world->RemoveJoint(*this);
}

void Joint::LimitsChanged() {
    if (registered && world) world->RebuildJoint(*this);
}

void Joint::VisitFields(FieldVisitor& v) {
    v.Field("connectedBody", connectedBody);
    v.Field("anchor", anchor);
}

}  // namespace Platform
