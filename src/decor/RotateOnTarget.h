#pragma once
// Turns its object every frame to look at a point half a unit above its
// target's origin (a character's chest rather than its feet), keeping world
// up as up. Without a target, or standing on that very point, it keeps its
// orientation.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Arena {

class RotateOnTarget : public Platform::Component {
public:
    static constexpr float AimHeight = 0.5f;  // units above the target's origin

    Platform::Ref<Platform::Transform> target;

    void VisitFields(Platform::FieldVisitor& v) override { v.Field("target", target); }
    // After the frame's movement, so it aims where the target now stands.
    void LateUpdate() override;
};

}  // namespace Arena
