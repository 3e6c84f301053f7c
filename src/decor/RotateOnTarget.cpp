#include "decor/RotateOnTarget.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(RotateOnTarget)

void RotateOnTarget::LateUpdate() {
    if (!target) return;
    // Transform::LookAt leaves the orientation alone for a zero direction
    // and picks another up axis when looking straight up or down.
    GetTransform().LookAt(target->Position() + glm::vec3(0.0f, AimHeight, 0.0f));
}

}  // namespace Arena
