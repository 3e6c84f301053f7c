/*
 * Builds and resizes a Bullet sphere from a local radius and the object's scale, refusing a radius
 * that is not positive.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/ShapeLimits.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetRadius(float newRadius) {
    // Stored unchecked; a bad radius is reported when CreateShape next runs. It must be set before
    // ShapeChanged is called.
    radius = newRadius;
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("radius", radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& lossyScale) {
    using namespace detail;
    if (!Positive(radius)) {
        Log::Error("physics", "[{}] SphereCollider.radius must be above 0, got {}",
                   GetSceneObject().Path(), radius);
        return nullptr;
    }
    return std::make_unique<btSphereShape>(ScaledExtent(radius, LargestAxis(lossyScale)));
}

bool SphereCollider::ResizeShape(btCollisionShape& shape, const glm::vec3& lossyScale) {
    using namespace detail;
    if (!Positive(radius)) return false;  // CreateShape says why
    // The cast needs a shape made by CreateShape. Both use the same extent, so resizing matches
    // rebuilding: radius 0.5 under scale (1, 3, 2) uses axis 3.
    static_cast<btSphereShape&>(shape).setUnscaledRadius(
        ScaledExtent(radius, LargestAxis(lossyScale)));
    return true;
}

}  // namespace Platform
