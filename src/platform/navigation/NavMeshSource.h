#pragma once
// Marks a scene object's geometry for the navigation mesh: a floor to walk
// on, or an obstacle (wall, box, pillar) that cuts a hole in it.
//
// The shape lives in the object's local space, so the object's position,
// rotation and scale all apply. Navigation::Build() reads every active,
// enabled source once; moving a source later changes nothing until the next
// Build().
#include <glm/glm.hpp>
#include <vector>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace Platform {

enum class NavMeshSourceKind : std::int32_t {
    Walkable = 0,  // its upward faces become walkable (floors, ramps)
    Obstacle = 1,  // nothing on it is walkable, not even its top
};

enum class NavMeshSourceShape : std::int32_t {
    Box = 0,
    // An upright prism of CylinderSides sides inscribed in the box `size`
    // (diameter size.x by size.z, height size.y).
    Cylinder = 1,
};

// Triangles in world space: three floats per vertex, three indices per
// triangle, every triangle wound so that (v1 - v0) x (v2 - v0) points out of
// the solid (Recast reads the winding to find upward faces).
struct NavMeshGeometry {
    std::vector<float> vertices;
    std::vector<int> triangles;

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

class NavMeshSource : public Component {
public:
    static constexpr int CylinderSides = 12;

    NavMeshSourceKind kind = NavMeshSourceKind::Walkable;
    NavMeshSourceShape shape = NavMeshSourceShape::Box;
    // Full extent of the shape in local units (a unit cube by default).
    glm::vec3 size{1.0f};
    // Centre of the shape in local units.
    glm::vec3 center{0.0f};

    // Appends this source's triangles in world space: 12 for a box,
    // 4 * CylinderSides for a cylinder.
    void AppendTriangles(NavMeshGeometry& geometry) const;

    void VisitFields(FieldVisitor& v) override {
        v.Field("kind", kind);
        v.Field("shape", shape);
        v.Field("size", size);
        v.Field("center", center);
    }
};

}  // namespace Platform
