#pragma once
// A sphere collider: `radius` in local units around `center`. Under a
// non-uniform scale the sphere takes the largest axis.
#include "platform/physics/Collider.h"

namespace Platform {

class SphereCollider : public Collider {
public:
    float Radius() const { return radius; }
    void SetRadius(float newRadius);

    void VisitFields(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& lossyScale) override;
    bool ResizeShape(btCollisionShape& shape, const glm::vec3& lossyScale) override;

private:
    float radius = 0.5f;
};

}  // namespace Platform
