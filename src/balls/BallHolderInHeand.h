#pragma once
// BallHolderInHeand: on the character's hand anchor. Every frame, after the
// animator posed the bones, the anchor moves to the hand bone's position;
// its rotation stays free for aiming.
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

private:
    void Follow();
};

}  // namespace Arena
