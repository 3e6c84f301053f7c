// The round primitives at every level of detail: the same shape, fewer
// triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/render/PrimitiveMesh.h"

using namespace Platform;

namespace {

// Distance from a point to the surface of the unit shape, and the outward
// normal there.
struct Surface {
    float distance;
    glm::vec3 normal;
};
Surface SurfaceOf(PrimitiveMesh mesh, glm::vec3 p) {
    switch (mesh) {
        case PrimitiveMesh::Sphere:
            return {std::abs(glm::length(p) - 0.5f), glm::normalize(p)};
        case PrimitiveMesh::Capsule: {
            glm::vec3 axis(0, std::clamp(p.y, -0.5f, 0.5f), 0);
            return {std::abs(glm::length(p - axis) - 0.5f), glm::normalize(p - axis)};
        }
        case PrimitiveMesh::Cylinder: {
            float r = glm::length(glm::vec2(p.x, p.z));
            bool onCap = std::abs(std::abs(p.y) - 1.0f) < 1e-5f;
            if (onCap && r < 0.499f) return {0.0f, {0, p.y > 0 ? 1.0f : -1.0f, 0}};
            // On the rim a vertex belongs to the side or to a cap: either normal.
            if (onCap) return {std::abs(r - 0.5f), glm::vec3(0.0f)};
            return {std::abs(r - 0.5f), glm::normalize(glm::vec3(p.x, 0, p.z))};
        }
        default:
            return {0.0f, glm::vec3(0.0f)};
    }
}

}  // namespace

TEST(PrimitiveMeshTest, EveryDetailOfARoundMeshLiesOnItsShape) {
    for (PrimitiveMesh mesh :
         {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder}) {
        std::size_t finer = 0;
        for (MeshDetail detail : MeshDetails) {
            SCOPED_TRACE(testing::Message()
                         << PrimitiveMeshName(mesh) << " detail " << static_cast<int>(detail));
            MeshData m = BuildPrimitiveMesh(mesh, detail);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (std::uint32_t i : m.indices) {
                ASSERT_LT(i, m.vertices.size());
            }
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const MeshVertex& v : m.vertices) {
                Surface s = SurfaceOf(mesh, v.position);
                ASSERT_LT(s.distance, 1e-4f) << v.position.x << " " << v.position.y;
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                if (glm::length(s.normal) > 0.5f) {
                    ASSERT_GT(glm::dot(v.normal, s.normal), 0.99f);
                }
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            // The whole shape at every level: it reaches its full extents.
            glm::vec3 half = PrimitiveHalfExtents(mesh);
            EXPECT_NEAR(hi.y, half.y, 1e-4f);
            EXPECT_NEAR(lo.y, -half.y, 1e-4f);
            EXPECT_NEAR(hi.x, half.x, 1e-4f);
            if (finer) {
                EXPECT_LT(m.indices.size(), finer) << "a coarser level has fewer triangles";
            }
            finer = m.indices.size();
        }
    }
}

TEST(PrimitiveMeshTest, FlatMeshesAreTheSameAtEveryDetail) {
    for (PrimitiveMesh mesh : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
        MeshData full = BuildPrimitiveMesh(mesh, MeshDetail::Full);
        MeshData low = BuildPrimitiveMesh(mesh, MeshDetail::Low);
        EXPECT_EQ(full.indices, low.indices) << PrimitiveMeshName(mesh);
        EXPECT_EQ(full.vertices.size(), low.vertices.size()) << PrimitiveMeshName(mesh);
    }
}

TEST(PrimitiveMeshTest, ClosedMeshesWindClockwiseSeenFromOutside) {
    // The renderer culls the far sides of closed shapes by their winding: a
    // triangle wound the other way would vanish from the near side.
    for (PrimitiveMesh mesh : {PrimitiveMesh::Box, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                               PrimitiveMesh::Cylinder}) {
        for (MeshDetail detail : MeshDetails) {
            MeshData m = BuildPrimitiveMesh(mesh, detail);
            int wrong = 0;
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                                 &c = m.vertices[m.indices[t + 2]];
                // In left-handed coordinates this cross product points out of
                // a triangle that winds clockwise as seen from that side.
                glm::vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(facing) < 1e-6f) continue;  // a sliver at a pole
                if (glm::dot(facing, a.normal + b.normal + c.normal) <= 0.0f) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << PrimitiveMeshName(mesh) << " detail "
                                << static_cast<int>(detail);
        }
    }
}

TEST(PrimitiveMeshTest, RoundMeshesAreClosedWithNoTriangleWithoutArea) {
    // Vertices at one place (a pole's ring, the seam, a cap's rim) are one
    // corner of the surface. Closed: every edge between two corners joins
    // exactly two triangles, so no triangle is missing at a pole. And no
    // triangle has two corners in one place: it would draw nothing and
    // still cost the rasteriser its set-up.
    for (PrimitiveMesh mesh :
         {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder}) {
        for (MeshDetail detail : MeshDetails) {
            SCOPED_TRACE(testing::Message()
                         << PrimitiveMeshName(mesh) << " detail " << static_cast<int>(detail));
            MeshData m = BuildPrimitiveMesh(mesh, detail);
            std::vector<glm::vec3> corners;
            std::vector<int> cornerOf;
            for (const MeshVertex& v : m.vertices) {
                auto at = std::find_if(corners.begin(), corners.end(), [&](const glm::vec3& c) {
                    return glm::distance(c, v.position) < 1e-5f;
                });
                cornerOf.push_back(static_cast<int>(at - corners.begin()));
                if (at == corners.end()) corners.push_back(v.position);
            }
            std::map<std::pair<int, int>, int> edges;
            int slivers = 0;
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                int c[3] = {cornerOf[m.indices[t]], cornerOf[m.indices[t + 1]],
                            cornerOf[m.indices[t + 2]]};
                if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
                    ++slivers;
                    continue;
                }
                for (int e = 0; e < 3; ++e) ++edges[std::minmax(c[e], c[(e + 1) % 3])];
            }
            EXPECT_EQ(slivers, 0);
            for (const auto& [edge, triangles] : edges)
                EXPECT_EQ(triangles, 2) << "edge " << edge.first << "-" << edge.second;
        }
    }
}

TEST(PrimitiveMeshTest, WeldingKeepsEveryTriangleWithOneVertexPerPlaceAndNormal) {
    for (PrimitiveMesh mesh : {PrimitiveMesh::Box, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                               PrimitiveMesh::Cylinder}) {
        for (MeshDetail detail : MeshDetails) {
            SCOPED_TRACE(testing::Message()
                         << PrimitiveMeshName(mesh) << " detail " << static_cast<int>(detail));
            const MeshData built = BuildPrimitiveMesh(mesh, detail);
            MeshData m = built;
            WeldVertices(m);
            ASSERT_EQ(m.indices.size(), built.indices.size());
            for (std::size_t i = 0; i < m.indices.size(); ++i) {
                ASSERT_LT(m.indices[i], m.vertices.size());
                const MeshVertex &now = m.vertices[m.indices[i]],
                                 &was = built.vertices[built.indices[i]];
                ASSERT_LT(glm::distance(now.position, was.position), 1e-5f) << "corner " << i;
                ASSERT_LT(glm::distance(now.normal, was.normal), 1e-5f) << "corner " << i;
            }
            std::vector<bool> used(m.vertices.size());
            for (std::uint32_t i : m.indices) used[i] = true;
            for (std::size_t i = 0; i < m.vertices.size(); ++i) {
                EXPECT_TRUE(used[i]) << "vertex " << i;
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(glm::distance(m.vertices[i].position, m.vertices[j].position) <
                                     1e-5f &&
                                 glm::distance(m.vertices[i].normal, m.vertices[j].normal) < 1e-5f)
                        << "vertices " << j << " and " << i;
            }
            if (mesh != PrimitiveMesh::Box) {
                EXPECT_LT(m.vertices.size(), built.vertices.size()) << "the seam is one";
            }
        }
    }
}
