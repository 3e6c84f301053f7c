#pragma once
// A triangle-mesh collider for static level geometry: either `vertices`
// (local units) with `indices` (three per triangle), or, when no vertices
// are given, a primitive named in `mesh`:
//   "cube"      1 x 1 x 1 around the origin
//   "plane"     10 x 10 in the XZ plane, at y = 0
//   "quad"      1 x 1 in the XY plane, at z = 0
//   "cylinder"  radius 0.5, height 2 along Y, around the origin
//   "sphere"    radius 0.5 around the origin
// Triangles collide from both sides. Two meshes never collide with each
// other, and a mesh cannot be a dynamic body: under a dynamic Rigidbody it
// stays kinematic (with a warning).
#include <string>
#include <vector>

#include "platform/physics/Collider.h"

namespace Platform {

class MeshCollider : public Collider {
public:
    const std::string& Mesh() const { return mesh; }
    void SetMesh(std::string primitive);
    const std::vector<glm::vec3>& Vertices() const { return vertices; }
    const std::vector<std::int32_t>& Indices() const { return indices; }
    void SetTriangles(std::vector<glm::vec3> newVertices, std::vector<std::int32_t> newIndices);

    // The triangles of a primitive named as in `mesh`; false for an unknown
    // name.
    static bool BuildPrimitive(std::string_view name, std::vector<glm::vec3>& outVertices,
                               std::vector<std::int32_t>& outIndices);

    void VisitFields(FieldVisitor& v) override;
    void CheckFields(std::vector<FieldProblem>& problems) const override;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& lossyScale) override;
    bool SupportsDynamic() const override { return false; }

private:
    std::string mesh;
    std::vector<glm::vec3> vertices;
    std::vector<std::int32_t> indices;
};

}  // namespace Platform
