#pragma once
// A box collider: `size` is the full edge lengths in local units (1, 1, 1 is
// a unit cube around `center`).
#include "platform/physics/Collider.h"

namespace Platform {

class BoxCollider : public Collider {
public:
    glm::vec3 Size() const { return size; }
    void SetSize(const glm::vec3& edges);

    void VisitFields(FieldVisitor& v) override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& lossyScale) override;

private:
    glm::vec3 size{1.0f};
};

}  // namespace Platform
