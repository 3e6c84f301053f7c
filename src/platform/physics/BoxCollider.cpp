/*
 * Builds a Bullet box from full edge lengths and the object's scale. The setter stores what it is
 * given and reports the change; edges are checked only when the shape is created, where a bad one
 * is logged and yields null.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/ShapeLimits.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::SetSize(const glm::vec3& edges) {
    size = edges;
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("size", size);
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& lossyScale) {
    using namespace detail;
    if (!Positive(size.x) || !Positive(size.y) || !Positive(size.z)) {
        Log::Error("physics", "[{}] BoxCollider.size: every edge must be above 0, got ({}, {}, {})",
                   GetSceneObject().Path(), size.x, size.y, size.z);
        return nullptr;
    }
    // Bullet measures from the centre, so an edge of 2 goes in as 1 before scaling.
    btVector3 halfExtents(ScaledExtent(size.x * 0.5f, lossyScale.x), ScaledExtent(size.y * 0.5f, lossyScale.y),
                          ScaledExtent(size.z * 0.5f, lossyScale.z));
    auto shape = std::make_unique<btBoxShape>(halfExtents);
    // The default margin would round off small boxes; keep it within the box.
    float smallest = std::min(halfExtents.x(), std::min(halfExtents.y(), halfExtents.z()));
    // Half extents of (1, 0.01, 1) cap the margin at 0.01.
    if (shape->getMargin() > smallest) shape->setMargin(smallest);
    return shape;
}

}  // namespace Platform
