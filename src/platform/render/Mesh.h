#pragma once
// A triangle mesh held in memory: built in code (a level's pieces combined
// into one) or from a primitive. Renderers share it through a shared_ptr;
// a backend uploads it once per revision and frees the upload when the
// last holder lets it go.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/render/PrimitiveMesh.h"

namespace Platform {

class Mesh {
public:
    Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<MeshVertex> vertices;
    // Empty, or one colour per vertex multiplying the material's colour.
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;  // three per triangle

    // Unique for the process, so a backend can key its uploads by it.
    std::uint64_t Id() const { return id; }
    // Call after changing the arrays: backends upload the mesh again.
    void MarkChanged() { ++revision; }
    unsigned Revision() const { return revision; }

    // The triangles of a primitive, built once and shared.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveMesh primitive);

private:
    std::uint64_t id;
    unsigned revision = 0;
};

// One piece to merge: its mesh, the matrix that places it, and the shading
// the renderer gives it (see SceneRenderer::ShadeOf), baked into the
// merged vertices' colours so the merged mesh looks like the pieces did.
struct CombineInstance {
    const Mesh* mesh = nullptr;
    glm::mat4 transform{1.0f};
    Color color{1.0f};
    Color topColor{1.0f};
    float topBlend = 0.0f;  // how far upward faces take topColor (0 none, 1 fully)
    float saturation = 1.0f;
};

// Merges the instances into one mesh of a single part: positions through
// each instance's matrix, normals through its inverse transpose, the
// winding reversed for a mirroring matrix. Instances without a mesh are
// skipped.
std::shared_ptr<Mesh> CombineMeshes(std::span<const CombineInstance> instances);

}  // namespace Platform
