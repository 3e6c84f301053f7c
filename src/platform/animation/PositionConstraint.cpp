/*
 * Places an object at a point given in its source's local space; without a source the object stays
 * put.
 */
#include "platform/animation/PositionConstraint.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(PositionConstraint)

void PositionConstraint::LateUpdate() {
    Apply();
}

void PositionConstraint::Apply() {
    if (Transform* s = source.Get()) GetTransform().SetPosition(s->TransformPoint(offset));
}

}  // namespace Platform
