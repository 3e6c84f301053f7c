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
    // Above the bone on the ground plane, at the local height: the world
    // point goes into the parent's space once and is written once.
    glm::vec3 local{above.x, 0.0f, above.z};
    if (const Platform::Transform* parent = self.Parent())
        local = glm::vec3(parent->WorldToLocal() * glm::vec4(local, 1.0f));
    self.SetLocalPosition({local.x, Height, local.z});
}

}  // namespace Arena
