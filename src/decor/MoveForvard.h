#pragma once
// Moves its object along its own forward direction (+Z) every frame.
#include "platform/scene/Component.h"

namespace Arena {

class MoveForvard : public Platform::Component {
public:
    float speed = 1.0f;  // units per second

    void VisitFields(Platform::FieldVisitor& v) override { v.Field("speed", speed); }
    void Update() override;
};

}  // namespace Arena
