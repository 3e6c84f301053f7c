/*
 * Builds a Bullet triangle mesh from explicit triangles or from a named primitive generated on
 * demand. Both setters store their input and call ShapeChanged; CreateShape then picks the source,
 * checks the indices, scales the points and hands the triangles to a shape that owns them.
 * Explicit vertices win over a primitive name. CheckFields tests the name alone, through the same
 * BuildPrimitive that CreateShape uses, so the two accept the same names.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(MeshCollider)

namespace {

// Bullet's mesh shape reads its triangles for its whole life: the shape owns
// them, and the holder base is built before and destroyed after the shape.
struct TriangleHolder {
    std::unique_ptr<btTriangleMesh> triangles;
};
class OwningMeshShape : private TriangleHolder, public btBvhTriangleMeshShape {
public:
    // The pointer passed to Bullet comes from the holder's member, since `mesh` is already null
    // after the move. The holder must stay the first base for that member to be set by then.
    explicit OwningMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : TriangleHolder{std::move(mesh)}, btBvhTriangleMeshShape(triangles.get(), true) {}
};

constexpr float Pi = 3.14159265358979f;

// Appends four corners, given in order around the edge, and two triangles that share the diagonal
// from a to c. With 4 vertices already in v, the new indices are 4, 5, 6 and 4, 6, 7.
void AddQuad(std::vector<glm::vec3>& v, std::vector<std::int32_t>& i, glm::vec3 a, glm::vec3 b,
             glm::vec3 c, glm::vec3 d) {
    auto base = static_cast<std::int32_t>(v.size());
    v.insert(v.end(), {a, b, c, d});
    i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Each face gets its own four corners, so the cube has 24 vertices and 36 indices.
void BuildCube(std::vector<glm::vec3>& v, std::vector<std::int32_t>& i) {
    const float h = 0.5f;
    AddQuad(v, i, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h});
    AddQuad(v, i, {-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h});
    AddQuad(v, i, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h});
    AddQuad(v, i, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h});
    AddQuad(v, i, {-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h});
    AddQuad(v, i, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h});
}

void BuildCylinder(std::vector<glm::vec3>& v, std::vector<std::int32_t>& i) {
    const int segments = 24;
    const float r = 0.5f, h = 1.0f;
    auto ring = [&](int k) {
        return glm::vec2(std::cos(2 * Pi * k / segments), std::sin(2 * Pi * k / segments)) * r;
    };
    // The centres of the two caps come first: `top` is the upper one and top + 1 the lower.
    auto top = static_cast<std::int32_t>(v.size());
    v.push_back({0, h, 0});
    v.push_back({0, -h, 0});
    for (int k = 0; k < segments; ++k) {
        glm::vec2 p = ring(k), q = ring(k + 1);
        AddQuad(v, i, {p.x, -h, p.y}, {p.x, h, p.y}, {q.x, h, q.y}, {q.x, -h, q.y});
        // Read after AddQuad has appended its four corners, so that n is the index of the first
        // cap vertex added below.
        auto n = static_cast<std::int32_t>(v.size());
        v.insert(v.end(), {{p.x, h, p.y}, {q.x, h, q.y}, {p.x, -h, p.y}, {q.x, -h, q.y}});
        // One slice of each cap, fanned from its centre. The rim points are listed in opposite
        // orders above and below, as the two caps face opposite ways.
        i.insert(i.end(), {top, n + 1, n, top + 1, n + 2, n + 3});
    }
}

void BuildSphere(std::vector<glm::vec3>& v, std::vector<std::int32_t>& i) {
    const int rings = 12, segments = 24;
    const float r = 0.5f;
    auto base = static_cast<std::int32_t>(v.size());
    // Both loops include their end value: 13 rows of 25 points make 325 vertices. The last point
    // of a row repeats the position of the first, so the faces need no wrap-around at the seam.
    for (int y = 0; y <= rings; ++y) {
        float theta = Pi * y / rings;
        for (int x = 0; x <= segments; ++x) {
            float phi = 2 * Pi * x / segments;
            v.push_back({r * std::sin(theta) * std::cos(phi), r * std::cos(theta),
                         r * std::sin(theta) * std::sin(phi)});
        }
    }
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < segments; ++x) {
            // A row is segments + 1 points long, so b lies directly below a. With base 0, y = 1
            // and x = 2, a is 27 and b is 52, giving triangles 27, 52, 28 and 28, 52, 53.
            std::int32_t a = base + y * (segments + 1) + x, b = a + segments + 1;
            i.insert(i.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

}  // namespace

void MeshCollider::CheckFields(std::vector<FieldProblem>& problems) const {
    if (mesh.empty()) return;  // triangles given as vertices and indices
    std::vector<glm::vec3> v;
    std::vector<std::int32_t> t;
    // The triangles are thrown away; only the result for the name matters.
    if (!BuildPrimitive(mesh, v, t))
        problems.push_back(
            {"mesh",
             fmt::format("unknown primitive \"{}\" (cube, plane, quad, cylinder, sphere)", mesh)});
}

bool MeshCollider::BuildPrimitive(std::string_view name, std::vector<glm::vec3>& outVertices,
                                  std::vector<std::int32_t>& outIndices) {
    // Cleared before the name is looked at, so an unknown name leaves both lists empty.
    outVertices.clear();
    outIndices.clear();
    if (name == "cube") {
        BuildCube(outVertices, outIndices);
    } else if (name == "plane") {
        AddQuad(outVertices, outIndices, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    } else if (name == "quad") {
        AddQuad(outVertices, outIndices, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0},
                {0.5f, -0.5f, 0});
    } else if (name == "cylinder") {
        BuildCylinder(outVertices, outIndices);
    } else if (name == "sphere") {
        BuildSphere(outVertices, outIndices);
    } else {
        return false;
    }
    return true;
}

void MeshCollider::SetMesh(std::string primitive) {
    mesh = std::move(primitive);
    // CreateShape prefers vertices to the name, so old triangles left here would hide the new
    // primitive.
    vertices.clear();
    indices.clear();
    ShapeChanged();
}

void MeshCollider::SetTriangles(std::vector<glm::vec3> newVertices,
                                std::vector<std::int32_t> newIndices) {
    // `mesh` keeps its value: passing no vertices goes back to the primitive it names.
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    ShapeChanged();
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("mesh", mesh);
    v.Field("vertices", vertices);
    v.Field("indices", indices);
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& lossyScale) {
    const std::string path = GetSceneObject().Path();
    std::vector<glm::vec3> primitiveVertices;
    std::vector<std::int32_t> primitiveIndices;
    // Pointers let both sources share the code below without copying the component's own lists.
    const std::vector<glm::vec3>* points = &vertices;
    const std::vector<std::int32_t>* triangleIndices = &indices;
    if (vertices.empty()) {
        if (mesh.empty()) {
            Log::Error("physics",
                       "[{}] MeshCollider has no triangles: set `mesh` to a primitive or give "
                       "`vertices` and `indices`",
                       path);
            return nullptr;
        }
        if (!BuildPrimitive(mesh, primitiveVertices, primitiveIndices)) {
            Log::Error(
                "physics",
                "[{}] MeshCollider.mesh: unknown primitive '{}' (cube, plane, quad, cylinder, "
                "sphere)",
                path, mesh);
            return nullptr;
        }
        points = &primitiveVertices;
        triangleIndices = &primitiveIndices;
    }
    // The loop that adds triangles reads three indices at a time, so 7 indices would run past the
    // end.
    if (triangleIndices->empty() || triangleIndices->size() % 3 != 0) {
        Log::Error("physics", "[{}] MeshCollider.indices: need three per triangle, got {}", path,
                   triangleIndices->size());
        return nullptr;
    }
    auto count = static_cast<std::int32_t>(points->size());
    for (std::size_t k = 0; k < triangleIndices->size(); ++k) {
        std::int32_t index = (*triangleIndices)[k];
        // Checked before `at` uses the indices unchecked; a negative one would turn into a huge
        // std::size_t there.
        if (index < 0 || index >= count) {
            Log::Error("physics", "[{}] MeshCollider.indices[{}]: {} is outside the {} vertices",
                       path, k, index, count);
            return nullptr;
        }
    }
    auto triangles = std::make_unique<btTriangleMesh>();
    auto at = [&](std::size_t k) {
        // The scale is baked into the points: at scale (2, 1, 2) the plane's corner (5, 0, -5)
        // becomes (10, 0, -10). ResizeShape is not overridden, so a new scale needs a new shape.
        glm::vec3 p = (*points)[static_cast<std::size_t>((*triangleIndices)[k])] * lossyScale;
        return btVector3(p.x, p.y, p.z);
    };
    // Bullet copies the points, so the local primitive lists may go when this method returns.
    for (std::size_t k = 0; k < triangleIndices->size(); k += 3)
        triangles->addTriangle(at(k), at(k + 1), at(k + 2));
    return std::make_unique<OwningMeshShape>(std::move(triangles));
}

}  // namespace Platform
