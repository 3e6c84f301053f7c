#include "characters/physics/HipRegdollComponent.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(HipRegdollComponent)

void HipRegdollComponent::VisitFields(Platform::FieldVisitor& v) {
    v.Field("targetBone", targetBone);
}

void HipRegdollComponent::OnStart() {
    if (!targetBone)
        Platform::Log::Error("characters", "[{}] HipRegdollComponent.targetBone is not set",
                             GetSceneObject().Path());
}

void HipRegdollComponent::Update() {
    Platform::Transform* bone = targetBone.Get();
    if (!bone) return;
    Platform::Transform& self = GetTransform();
    glm::vec3 above = bone->Position();
    self.SetPosition({above.x, 0.0f, above.z});
    glm::vec3 local = self.LocalPosition();
    self.SetLocalPosition({local.x, Height, local.z});
}

}  // namespace Arena
