/*
 * Checks the triangles that NavMeshSource appends for boxes and cylinders. For each case in the
 * table at the end, one parameterised test poses an object in a fresh scene, appends its triangles
 * behind a vertex already in the buffer, then checks their number, indices, area and winding in
 * world space. Unrotated cases also have their upward faces counted.
 */
#include <gtest/gtest.h>

#include "platform/navigation/NavMeshSource.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

// position, eulerDegrees and scale go to the object's transform, while size and center go to the
// component and are in the object's local space. triangles is the exact count expected.
struct SourceCase {
    const char* name;
    NavMeshSourceShape shape;
    glm::vec3 position, eulerDegrees, scale, size, center;
    int triangles;
    // GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
};

class NavMeshSourceWinding : public ::testing::TestWithParam<SourceCase> {};

// Recast reads upward faces from the winding; a face wound inwards makes a
// floor vanish from the mesh. Every triangle must face away from the solid's
// centre, whatever the object's pose (a mirroring scale included).
TEST_P(NavMeshSourceWinding, EveryTriangleFacesOutOfTheSolidInWorldSpace) {
    const SourceCase& c = GetParam();
    Scene scene;
    SceneObject& object = scene.CreateObject("Box");
    object.GetTransform().SetPosition(c.position);
    object.GetTransform().SetEulerAngles(c.eulerDegrees);
    object.GetTransform().SetLocalScale(c.scale);
    auto& source = object.AddComponent<NavMeshSource>();
    source.shape = c.shape;
    source.size = c.size;
    source.center = c.center;

    NavMeshGeometry geometry;
    // Three floats make one vertex, so index 0 is taken and the first appended vertex is 1.
    geometry.vertices = {9, 9, 9};  // earlier content: indices must skip it
    source.AppendTriangles(geometry);
    // Stops on a wrong count, because with zero triangles the loop below would check nothing.
    ASSERT_EQ(geometry.TriangleCount(), c.triangles);

    glm::vec3 solidCenter = object.GetTransform().TransformPoint(c.center);
    // Vertex i starts at float 3 * i, so vertex 1 reads floats 3 to 5. EXPECT is needed here:
    // ASSERT returns void, which a lambda returning a vector can't do.
    auto vertex = [&](int index) {
        EXPECT_GE(index, 1);
        return glm::vec3(geometry.vertices[3 * index], geometry.vertices[3 * index + 1],
                         geometry.vertices[3 * index + 2]);
    };
    int upward = 0;
    for (int t = 0; t < geometry.TriangleCount(); ++t) {
        glm::vec3 a = vertex(geometry.triangles[3 * t]), b = vertex(geometry.triangles[3 * t + 1]),
                  d = vertex(geometry.triangles[3 * t + 2]);
        // The length is twice the triangle's area and the direction follows the winding: (0,0,0),
        // (0,0,1), (1,0,0) gives (0,1,0), which is up.
        glm::vec3 normal = glm::cross(b - a, d - a);
        ASSERT_GT(glm::length(normal), 1e-6f) << "triangle " << t << " is degenerate";
        // Both solids are convex around their centre, so an outward normal has a positive dot
        // product with the line from centre to triangle. On top of UnitBox that is (0,1,0) against
        // a height of 0.5, giving 0.5.
        EXPECT_GT(glm::dot(normal, (a + b + d) / 3.0f - solidCenter), 0.0f)
            << "triangle " << t << " faces inwards";
        if (glm::normalize(normal).y > 0.99f) ++upward;
    }
    // Rotation would tilt the top away from vertical. MirroredBox still qualifies, since its flip
    // is in the scale and leaves y alone.
    if (c.eulerDegrees == glm::vec3(0.0f)) {
        int topTriangles = c.shape == NavMeshSourceShape::Box ? 2 : NavMeshSource::CylinderSides;
        EXPECT_EQ(upward, topTriangles) << "exactly the top faces point up";
    }
}

constexpr int BoxTriangles = 12;
// Two triangles per side wall plus one per side on each cap; 8 sides would give 16 + 8 + 8 = 32.
constexpr int PrismTriangles = 4 * NavMeshSource::CylinderSides;

// Values are positional, in SourceCase's field order. MirroredBox's negative x scale reverses
// handedness, so an unchanged index order would turn its faces inwards.
INSTANTIATE_TEST_SUITE_P(Shapes, NavMeshSourceWinding,
                         ::testing::Values(SourceCase{"UnitBox",
                                                      NavMeshSourceShape::Box,
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      {1, 1, 1},
                                                      {0, 0, 0},
                                                      BoxTriangles},
                                           SourceCase{"FloorSlab",
                                                      NavMeshSourceShape::Box,
                                                      {3, -0.5f, 2},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      {40, 1, 40},
                                                      {0, 0, 0},
                                                      BoxTriangles},
                                           SourceCase{"RotatedScaledOffset",
                                                      NavMeshSourceShape::Box,
                                                      {1, 2, 3},
                                                      {20, 45, 10},
                                                      {2, 0.5f, 3},
                                                      {1, 2, 1},
                                                      {0.5f, 0, -1},
                                                      BoxTriangles},
                                           SourceCase{"MirroredBox",
                                                      NavMeshSourceShape::Box,
                                                      {0, 0, 0},
                                                      {0, 0, 0},
                                                      {-1, 1, 1},
                                                      {2, 1, 2},
                                                      {0, 0, 0},
                                                      BoxTriangles},
                                           SourceCase{"Pillar",
                                                      NavMeshSourceShape::Cylinder,
                                                      {5, 1, 5},
                                                      {0, 0, 0},
                                                      {1, 1, 1},
                                                      {1, 2, 1},
                                                      {0, 0, 0},
                                                      PrismTriangles},
                                           SourceCase{"TiltedEllipticPillar",
                                                      NavMeshSourceShape::Cylinder,
                                                      {0, 0, 0},
                                                      {30, 0, 0},
                                                      {1, 1, 1},
                                                      {2, 1, 4},
                                                      {0, 0.5f, 0},
                                                      PrismTriangles}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             // The name becomes the test's suffix, so it must be unique in the
                             // table and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
