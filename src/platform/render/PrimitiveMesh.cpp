/*
 * Builds the unit shapes as indexed triangle lists in memory. BuildPrimitiveMesh turns a detail
 * level into segment and ring counts and picks a builder: flat shapes are put together from
 * AddQuad faces, while round ones describe a side profile that Lathe sweeps around Y, with caps
 * added for the cylinder. The builders share one winding, in which cross(b - a, c - a) of a
 * triangle a, b, c points to its outer side. WeldVertices is a separate step, run on a finished
 * mesh by callers that want it.
 */
#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Platform {
namespace {

// Indexed by the enum's value, so the order must match PrimitiveMesh. An entry left out would be
// an empty name, and an empty string would then parse as that shape.
constexpr std::array<std::string_view, PrimitiveMeshCount> Names{"box",      "sphere", "capsule",
                                                                 "cylinder", "plane",  "quad"};

// Adds a quad a-b-c-d (in order around the face) with one normal.
void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // Indices count from the vertices already in the mesh: the second face of a box starts at 4
    // and gets 4 5 6 and 4 6 7.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back({p, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), v(0.0f);
            // Taking the next two axes cyclically makes u x v point along the positive axis each
            // time (for axis 1, u is Z, v is X, and Z x X is Y), so the sign alone decides the
            // corner order.
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            // Clockwise seen from outside, like the round meshes.
            if (sign > 0) std::swap(u, v);
            glm::vec3 c = n * h;
            AddQuad(m, c - u - v, c - u + v, c + u + v, c + u - v, n);
        }
    }
    return m;
}

// A surface of revolution around Y: rings of (radius, y, normal) profile
// points, swept by `segments`.
MeshData Lathe(const std::vector<std::array<float, 4>>& profile, int segments) {
    MeshData m;
    for (const auto& p : profile) {
        // Inclusive, so a ring repeats its first point at the full turn and has segments + 1
        // vertices; the last quad can then use s + 1 without wrapping.
        for (int s = 0; s <= segments; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            float cs = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({{p[0] * cs, p[1], p[0] * sn},
                                  glm::normalize(glm::vec3(p[2] * cs, p[3], p[2] * sn))});
        }
    }
    // Where two corners of a triangle meet (every quad touching a sphere's
    // pole, and between the two equator rings of a sphere split as a
    // capsule of no length) the triangle has no area and covers no pixel,
    // but would still cost the rasteriser its set-up: it is left out.
    auto apart = [&](std::uint32_t i, std::uint32_t j) {
        // A tolerance, not equality: in float the cosine at a pole comes out around 4e-8 instead
        // of zero, so the points of a pole's ring differ slightly.
        return glm::distance(m.vertices[i].position, m.vertices[j].position) > 1e-6f;
    };
    auto add = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
        if (apart(i, j) && apart(j, k) && apart(k, i)) m.indices.insert(m.indices.end(), {i, j, k});
    };
    auto ring = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // With 24 segments a ring takes 25 vertices, so r = 1, s = 0 gives a = 25, b = 26, c =
            // 50, d = 51. These triangles face outward only if the profile runs upwards in y; a
            // profile listed from the top down would turn the surface inside out.
            std::uint32_t a = r * ring + s, b = a + 1, c = a + ring, d = c + 1;
            add(a, c, b);
            add(b, c, d);
        }
    }
    return m;
}

MeshData Sphere(float radius, float halfHeight, int rings, int segments) {
    // Profile from the bottom pole to the top; a capsule splits the sphere
    // at its equator and moves the halves apart by its straight part.
    std::vector<std::array<float, 4>> profile;
    for (int i = 0; i <= rings; ++i) {
        float t = glm::pi<float>() * (static_cast<float>(i) / static_cast<float>(rings) - 0.5f);
        float r = std::cos(t), y = std::sin(t);
        float offset = i * 2 < rings ? -halfHeight : halfHeight;
        // The equator is pushed twice, once for each half: 16 rings give 18 profile points, with
        // the pair added at i = 8. Lathe fills the band between the two with the capsule's
        // straight wall, and both have a level normal, so the wall shades evenly into the caps.
        if (i * 2 == rings) {
            profile.push_back({radius, -halfHeight, 1.0f, 0.0f});
            offset = halfHeight;
        }
        profile.push_back({radius * r, radius * y + offset, r, y});
    }
    return Lathe(profile, segments);
}

// The side's normals point outwards and the caps' along Y, so the caps get rim vertices of their
// own; shared ones would blur the shading across the sharp edge.
MeshData Cylinder(int segments) {
    MeshData m = Lathe({{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, segments);
    for (float sign : {-1.0f, 1.0f}) {
        auto center = static_cast<std::uint32_t>(m.vertices.size());
        glm::vec3 n(0.0f, sign, 0.0f);
        m.vertices.push_back({{0.0f, sign, 0.0f}, n});
        for (int s = 0; s <= segments; ++s) {
            float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            m.vertices.push_back({{0.5f * std::cos(a), sign, 0.5f * std::sin(a)}, n});
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // The rim starts right after the centre vertex. The same turn around Y looks clockwise
            // from one end and anticlockwise from the other, hence the two index orders below.
            std::uint32_t a = center + 1 + s, b = a + 1;
            if (sign > 0)
                m.indices.insert(m.indices.end(), {center, b, a});
            else
                m.indices.insert(m.indices.end(), {center, a, b});
        }
    }
    return m;
}

}  // namespace

std::optional<PrimitiveMesh> ParsePrimitiveMesh(std::string_view name) {
    for (int i = 0; i < PrimitiveMeshCount; ++i)
        if (Names[i] == name) return static_cast<PrimitiveMesh>(i);
    return std::nullopt;
}

std::string_view PrimitiveMeshName(PrimitiveMesh mesh) {
    return Names[static_cast<int>(mesh)];
}

// The counts are multiples of four, so a ring has points exactly on the X and Z axes and the shape
// fills its PrimitiveHalfExtents at each level.
int RoundSegments(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::Full:
            return 24;
        case MeshDetail::Fine:
            return 16;
        case MeshDetail::Medium:
            return 12;
        case MeshDetail::Low:
            return 8;
    }
    return 24;
}

int RoundRings(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::Full:
            return 16;
        case MeshDetail::Fine:
            return 12;
        case MeshDetail::Medium:
            return 8;
        case MeshDetail::Low:
            return 6;
    }
    return 16;
}

MeshData BuildPrimitiveMesh(PrimitiveMesh mesh, MeshDetail detail) {
    const int segments = RoundSegments(detail);
    const int rings = RoundRings(detail);
    switch (mesh) {
        case PrimitiveMesh::Box:
            return Box();
        case PrimitiveMesh::Sphere:
            return Sphere(0.5f, 0.0f, rings, segments);
        case PrimitiveMesh::Capsule:
            // The radius and the half height add up to 1, which puts the poles at y = -1 and y =
            // 1.
            return Sphere(0.5f, 0.5f, rings, segments);
        case PrimitiveMesh::Cylinder:
            return Cylinder(segments);
        case PrimitiveMesh::Plane: {
            MeshData m;
            AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
            return m;
        }
        case PrimitiveMesh::Quad: {
            MeshData m;
            AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0},
                    {0, 0, -1});
            return m;
        }
    }
    return {};
}

// Each vertex is compared with those kept so far, so the time grows with the square of the vertex
// count. A Full sphere goes from 450 vertices to 362, while a box keeps its 24, as the normals
// differ at its corners.
void WeldVertices(MeshData& m) {
    auto same = [](const MeshVertex& a, const MeshVertex& b) {
        return glm::distance(a.position, b.position) < 1e-6f &&
               glm::distance(a.normal, b.normal) < 1e-6f;
    };
    std::vector<MeshVertex> kept;
    std::vector<std::uint32_t> to(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](const MeshVertex& k) { return same(k, m.vertices[i]); });
        // When nothing matches, this is the size of the kept list, which is just the slot the
        // vertex takes in the push that follows.
        to[i] = static_cast<std::uint32_t>(found - kept.begin());
        if (found == kept.end()) kept.push_back(m.vertices[i]);
    }
    for (std::uint32_t& index : m.indices) index = to[index];
    m.vertices = std::move(kept);
}

// These repeat the sizes used by the builders above, so both must change together. A flat shape
// has a zero extent along its normal.
glm::vec3 PrimitiveHalfExtents(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Box:
            return glm::vec3(0.5f);
        case PrimitiveMesh::Sphere:
            return glm::vec3(0.5f);
        case PrimitiveMesh::Capsule:
        case PrimitiveMesh::Cylinder:
            return {0.5f, 1.0f, 0.5f};
        case PrimitiveMesh::Plane:
            return {5.0f, 0.0f, 5.0f};
        case PrimitiveMesh::Quad:
            return {0.5f, 0.5f, 0.0f};
    }
    return glm::vec3(0.5f);
}

}  // namespace Platform
