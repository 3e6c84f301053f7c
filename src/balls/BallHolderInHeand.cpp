#include "balls/BallHolderInHeand.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(BallHolderInHeand)

void BallHolderInHeand::VisitFields(Platform::FieldVisitor& v) {
    v.Field("targetBone", targetBone);
}

void BallHolderInHeand::OnEnable() {
    Follow();
}

void BallHolderInHeand::LateUpdate() {
    Follow();
}

void BallHolderInHeand::Follow() {
    if (Platform::Transform* bone = targetBone.Get()) GetTransform().SetPosition(bone->Position());
}

}  // namespace Arena
