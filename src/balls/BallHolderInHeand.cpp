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
    if (GetTransform().ChildCount() > 0) Follow();
}

void BallHolderInHeand::OnTransformChildrenChanged() {
    // A ball just put in the hand sits where the bone is now, as if the
    // hand had been followed all along.
    if (GetTransform().ChildCount() > 0) Follow();
}

void BallHolderInHeand::Follow() {
    if (Platform::Transform* bone = targetBone.Get()) GetTransform().SetPosition(bone->Position());
}

}  // namespace Arena
