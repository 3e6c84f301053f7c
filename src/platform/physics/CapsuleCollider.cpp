/*
 * Builds a Bullet capsule along a chosen local axis from a radius and a total height. Setters
 * store values unchecked and report the change; shape creation validates them, logging and
 * returning null on the first bad one, then applies the scale.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/ShapeLimits.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::SetRadius(float newRadius) {
    radius = newRadius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float newHeight) {
    height = newHeight;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction = axis;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("direction", direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& lossyScale) {
    using namespace detail;
    const std::string path = GetSceneObject().Path();
    if (!Positive(radius)) {
        Log::Error("physics", "[{}] CapsuleCollider.radius must be above 0, got {}", path, radius);
        return nullptr;
    }
    // Written as a negated comparison so that NaN fails too.
    if (!(height >= 0.0f) || !std::isfinite(height)) {
        Log::Error("physics", "[{}] CapsuleCollider.height must be 0 or more, got {}", path, height);
        return nullptr;
    }
    // The value indexes the scale vector below, so it must be checked first.
    if (direction < 0 || direction > 2) {
        Log::Error("physics", "[{}] CapsuleCollider.direction must be 0 (X), 1 (Y) or 2 (Z), got {}", path,
                   direction);
        return nullptr;
    }
    // The two axes across the capsule: direction 1 gives 2 and 0. The larger of their scales is
    // used because the cross-section must stay round.
    int a = (direction + 1) % 3, b = (direction + 2) % 3;
    float scaledRadius = ScaledExtent(radius, std::max(std::abs(lossyScale[a]), std::abs(lossyScale[b])));
    // Height includes both caps. At scale 1 with radius 0.5, height 2 leaves a cylinder of 1,
    // while height 0.6 leaves 0, a plain sphere.
    float scaledHeight = height * std::abs(lossyScale[direction]);
    // Bullet's height is the cylinder between the caps.
    float cylinder = std::max(0.0f, scaledHeight - 2.0f * scaledRadius);
    switch (direction) {
        case 0: return std::make_unique<btCapsuleShapeX>(scaledRadius, cylinder);
        case 2: return std::make_unique<btCapsuleShapeZ>(scaledRadius, cylinder);
        default: return std::make_unique<btCapsuleShape>(scaledRadius, cylinder);
    }
}

}  // namespace Platform
