#include "platform/navigation/NavMeshSource.h"

#include <array>
#include <cmath>

#include "platform/scene/SceneObject.h"

namespace Platform {
namespace {

// One box face: its outward normal n and two axes with u x v = n, so that the
// quad c - u - v, c + u - v, c + u + v, c - u + v is wound outwards.
struct BoxFace {
    int n, u, v;  // axis indices 0..2
    float sign;   // which side of the axis the face is on
};
constexpr std::array<BoxFace, 6> BoxFaces{{
    {0, 1, 2, +1.0f},
    {0, 2, 1, -1.0f},  // +X, -X
    {1, 2, 0, +1.0f},
    {1, 0, 2, -1.0f},  // +Y, -Y
    {2, 0, 1, +1.0f},
    {2, 1, 0, -1.0f},  // +Z, -Z
}};

glm::vec3 Axis(int index, float length) {
    glm::vec3 axis(0.0f);
    axis[index] = length;
    return axis;
}

// Collects local vertices and outward-wound triangles, then moves them to
// world space in one pass.
class Emitter {
public:
    Emitter(NavMeshGeometry& geometry, const glm::mat4& toWorld)
        : geometry(geometry),
          toWorld(toWorld),
          first(geometry.VertexCount()),
          // A mirroring transform turns every triangle inside out.
          mirrored(glm::determinant(glm::mat3(toWorld)) < 0.0f) {}

    int Vertex(const glm::vec3& local) {
        glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        geometry.vertices.insert(geometry.vertices.end(), {world.x, world.y, world.z});
        return geometry.VertexCount() - 1 - first;
    }
    void Triangle(int a, int b, int c) {
        if (mirrored) std::swap(b, c);
        geometry.triangles.insert(geometry.triangles.end(), {first + a, first + b, first + c});
    }

private:
    NavMeshGeometry& geometry;
    glm::mat4 toWorld;
    int first;
    bool mirrored;
};

void EmitBox(Emitter& out, const glm::vec3& center, const glm::vec3& half) {
    for (const BoxFace& face : BoxFaces) {
        glm::vec3 c = center + Axis(face.n, face.sign * half[face.n]);
        glm::vec3 u = Axis(face.u, half[face.u]);
        glm::vec3 v = Axis(face.v, half[face.v]);
        int p0 = out.Vertex(c - u - v);
        int p1 = out.Vertex(c + u - v);
        int p2 = out.Vertex(c + u + v);
        int p3 = out.Vertex(c - u + v);
        out.Triangle(p0, p1, p2);
        out.Triangle(p0, p2, p3);
    }
}

void EmitPrism(Emitter& out, const glm::vec3& center, const glm::vec3& half, int sides) {
    // Ring points run with increasing angle from +X towards +Z, so a fan
    // (centre, i + 1, i) faces up and (centre, i, i + 1) faces down.
    int top = out.Vertex(center + glm::vec3(0, half.y, 0));
    int bottom = out.Vertex(center - glm::vec3(0, half.y, 0));
    std::vector<int> upper(sides), lower(sides);
    for (int i = 0; i < sides; ++i) {
        float angle = 6.28318530718f * static_cast<float>(i) / static_cast<float>(sides);
        glm::vec3 p = center + glm::vec3(std::cos(angle) * half.x, 0.0f, std::sin(angle) * half.z);
        upper[i] = out.Vertex(p + glm::vec3(0, half.y, 0));
        lower[i] = out.Vertex(p - glm::vec3(0, half.y, 0));
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        out.Triangle(top, upper[j], upper[i]);
        out.Triangle(bottom, lower[i], lower[j]);
        // Side quad: (lower i, upper i, upper j) has normal (upper i - lower i)
        // x (upper j - lower i), which points away from the axis.
        out.Triangle(lower[i], upper[i], upper[j]);
        out.Triangle(lower[i], upper[j], lower[j]);
    }
}

}  // namespace

void NavMeshSource::AppendTriangles(NavMeshGeometry& geometry) const {
    Emitter out(geometry, GetTransform().LocalToWorld());
    glm::vec3 half = glm::abs(size) * 0.5f;
    if (shape == NavMeshSourceShape::Cylinder)
        EmitPrism(out, center, half, CylinderSides);
    else
        EmitBox(out, center, half);
}

PLATFORM_REGISTER_COMPONENT(NavMeshSource)

}  // namespace Platform
