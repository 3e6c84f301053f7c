/*
 * Builds meshes in memory: primitives made on first request and then shared, and merged meshes
 * made from placed pieces. CombineMeshes moves each piece's vertices and normals through its
 * matrix, bakes its shading into vertex colours with Shade, and renumbers its indices to follow
 * the pieces before it.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace Platform {
namespace {

std::atomic<std::uint64_t> nextMeshId{1};

// The same grey and saturation as the renderer's shading, so a baked colour
// matches what the piece showed.
Color Shade(const CombineInstance& instance, const glm::vec3& worldNormal) {
    // Only upward normals take topColor: a y of 0.5 with a topBlend of 0.8 mixes in 0.4 of it, and
    // sideways or downward ones none.
    float up = std::clamp(worldNormal.y, 0.0f, 1.0f);
    glm::vec3 base =
        glm::mix(glm::vec3(instance.color), glm::vec3(instance.topColor), instance.topBlend * up);
    float grey = glm::dot(base, glm::vec3(0.299f, 0.587f, 0.114f));
    // A saturation above 1 pushes channels away from grey, so the clamp is needed: grey 0.5,
    // channel 0.7 and saturation 1.2 give 0.74, but stronger values can leave 0..1.
    base = glm::clamp(glm::mix(glm::vec3(grey), base, instance.saturation), 0.0f, 1.0f);
    return {base, instance.color.a};
}

}  // namespace

Mesh::Mesh() : id(nextMeshId++) {}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveMesh primitive) {
    static std::array<std::shared_ptr<const Mesh>, PrimitiveMeshCount> built;
    auto& slot = built[static_cast<std::size_t>(primitive)];
    if (!slot) {
        auto mesh = std::make_shared<Mesh>();
        MeshData data = BuildPrimitiveMesh(primitive);
        mesh->vertices = std::move(data.vertices);
        mesh->indices = std::move(data.indices);
        slot = std::move(mesh);
    }
    return slot;
}

std::shared_ptr<Mesh> CombineMeshes(std::span<const CombineInstance> instances) {
    auto combined = std::make_shared<Mesh>();
    std::size_t vertexCount = 0, indexCount = 0;
    for (const CombineInstance& instance : instances) {
        if (!instance.mesh) continue;
        vertexCount += instance.mesh->vertices.size();
        indexCount += instance.mesh->indices.size();
    }
    combined->vertices.reserve(vertexCount);
    combined->colors.reserve(vertexCount);
    combined->indices.reserve(indexCount);
    for (const CombineInstance& instance : instances) {
        const Mesh* mesh = instance.mesh;
        if (!mesh) continue;
        const glm::mat3 linear(instance.transform);
        const float determinant = glm::determinant(linear);
        // The inverse transpose keeps normals perpendicular under uneven scaling. A matrix
        // flattened to almost no volume has no usable inverse, so its own linear part stands in.
        const glm::mat3 normalMatrix =
            std::abs(determinant) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        // Read before this piece's vertices are added: after a first piece of 24 vertices, the
        // second one's index 0 becomes 24.
        const auto base = static_cast<std::uint32_t>(combined->vertices.size());
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            const MeshVertex& v = mesh->vertices[i];
            glm::vec3 normal = normalMatrix * v.normal;
            float length = glm::length(normal);
            // A normal of almost no length is left as it is, since dividing by it would give
            // infinities or NaN.
            if (length > 1e-12f) normal /= length;
            combined->vertices.push_back(
                {glm::vec3(instance.transform * glm::vec4(v.position, 1.0f)), normal});
            Color shade = Shade(instance, normal);
            // Vertices without a colour of their own keep the plain shade, as if theirs were
            // white.
            if (i < mesh->colors.size()) shade *= mesh->colors[i];
            combined->colors.push_back(shade);
        }
        // A mirroring matrix turns every triangle inside out; swapping two
        // corners turns it back.
        const bool mirrored = determinant < 0.0f;
        // Indices left over after the last full triangle are ignored: 7 indices give two
        // triangles.
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
            if (mirrored) std::swap(b, c);
            combined->indices.insert(combined->indices.end(), {base + a, base + b, base + c});
        }
    }
    return combined;
}

}  // namespace Platform
