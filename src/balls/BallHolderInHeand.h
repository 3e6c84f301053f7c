#pragma once
// BallHolderInHeand: on the character's hand anchor. Every frame, after the
// animator posed the bones, the anchor moves to the hand bone's position;
// its rotation stays free for aiming. An empty hand is not followed (the
// bone's position costs the world matrices of the whole arm): the anchor
// catches up the moment a ball is put under it, and is followed again from
// then on.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Arena {

class BallHolderInHeand : public Platform::Component {
public:
    // After the Animator (-1000), before what reads the hand's pose.
    static constexpr int ExecutionOrder = -900;

    // The animated hand bone (or a grip point under it).
    Platform::Ref<Platform::Transform> targetBone;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnTransformChildrenChanged() override;

private:
    void Follow();
};

}  // namespace Arena
