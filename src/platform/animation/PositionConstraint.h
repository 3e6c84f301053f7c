#pragma once
// PositionConstraint: keeps its object at the position of a source
// transform (plus an offset in the source's space) without taking the
// source's rotation, so that the object can be aimed freely while it follows
// an animated bone (a character's hand anchor follows its hand).
//
// It runs in LateUpdate right after the animator has posed the bones.
#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {

class PositionConstraint : public Component {
public:
    // After Animator (-1000), before everything else that reads poses.
    static constexpr int ExecutionOrder = -900;

    Ref<Transform> source;
    // Offset from the source, in the source's local space.
    glm::vec3 offset{0.0f};

    void LateUpdate() override;
    void OnEnable() override { Apply(); }
    void VisitFields(FieldVisitor& v) override {
        v.Field("source", source);
        v.Field("offset", offset);
    }

    // Moves the object to the source now.
    void Apply();
};

}  // namespace Platform
