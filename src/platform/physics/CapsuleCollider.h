#pragma once
// A capsule collider: `radius` and `height` (the total height, caps
// included: radius 0.5 and height 2 is a 2-unit-tall capsule) in local units,
// lying along local axis `direction` (0 = X, 1 = Y, 2 = Z) around `center`.
// A height below twice the radius gives a sphere.
#include "platform/physics/Collider.h"

namespace Platform {

class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius; }
    void SetRadius(float newRadius);
    float Height() const { return height; }
    void SetHeight(float newHeight);
    int Direction() const { return direction; }
    void SetDirection(int axis);

    void VisitFields(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& lossyScale) override;

private:
    float radius = 0.5f;
    float height = 2.0f;
    std::int32_t direction = 1;
};

}  // namespace Platform
