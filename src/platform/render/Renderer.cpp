/*
 * Turns the mesh names of renderers into primitive shapes and places a character's parts in the
 * world. CheckFields reports bad names as field problems, while OnCreate resolves the names and
 * logs the bad ones. MeshRenderer then checks its name on each request, whereas
 * SkinnedMeshRenderer answers by index from the list OnCreate built.
 */
#include "platform/render/Renderer.h"

#include <fmt/format.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

std::optional<PrimitiveMesh> Renderer::ResolveMesh(std::string_view name,
                                                   std::string_view field) const {
    auto mesh = ParsePrimitiveMesh(name);
    if (!mesh)
        Log::Error(
            "render",
            "[{}] {}: unknown mesh \"{}\" (use box, sphere, capsule, cylinder, plane or quad); "
            "it is not drawn",
            GetSceneObject().Path(), field, name);
    return mesh;
}

void Renderer::CheckMesh(std::string_view name, std::string field,
                         std::vector<FieldProblem>& problems) {
    if (!ParsePrimitiveMesh(name))
        problems.push_back(
            {std::move(field), fmt::format("unknown mesh \"{}\" (box, sphere, capsule, cylinder, "
                                           "plane or quad)",
                                           name)});
}

void MeshRenderer::CheckFields(std::vector<FieldProblem>& problems) const {
    CheckMesh(mesh, "mesh", problems);
}

void SkinnedMeshRenderer::CheckFields(std::vector<FieldProblem>& problems) const {
    for (std::size_t i = 0; i < parts.size(); ++i)
        CheckMesh(parts[i].mesh, fmt::format("parts[{}].mesh", i), problems);
}

void MeshRenderer::OnCreate() {
    (void)Mesh();
}

std::optional<PrimitiveMesh> MeshRenderer::Mesh() const {
    // Re-parsed only when the name changed, so a bad name logs once.
    if (!parsed || resolvedName != mesh) {
        // `resolvedName` starts out empty, so without this flag an empty mesh name would look
        // already resolved and never be parsed.
        parsed = true;
        resolvedName = mesh;
        resolved = ResolveMesh(mesh, "MeshRenderer.mesh");
    }
    return resolved;
}

void SkinnedMeshRenderer::OnCreate() {
    meshes.clear();
    // A bad name still pushes a nullopt, which keeps `meshes` index for index with `parts`.
    for (std::size_t i = 0; i < parts.size(); ++i)
        meshes.push_back(ResolveMesh(parts[i].mesh,
                                     "SkinnedMeshRenderer.parts[" + std::to_string(i) + "].mesh"));
}

glm::mat4 SkinnedMeshRenderer::PartMatrix(std::size_t index) const {
    const BonePart& part = parts[index];
    const Transform& bone = part.bone ? *part.bone : GetTransform();
    // Applied right to left: scale, rotation, offset. With scale 2, no rotation and offset (0, 1,
    // 0), the point (0, 0.5, 0) lands at (0, 2, 0); the part's own scale leaves its offset alone.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), part.offset) * glm::mat4_cast(part.rotation) *
                      glm::scale(glm::mat4(1.0f), part.scale);
    return bone.LocalToWorld() * local;
}

std::optional<PrimitiveMesh> SkinnedMeshRenderer::PartMesh(std::size_t index) const {
    // Parts added from code after creation are parsed when first drawn.
    if (index < meshes.size()) return meshes[index];
    // Nothing is stored here, so such a part is parsed on each call; ResolveMesh would log a bad
    // name every time.
    return ParsePrimitiveMesh(parts[index].mesh);
}

PLATFORM_REGISTER_COMPONENT(MeshRenderer)
PLATFORM_REGISTER_COMPONENT(SkinnedMeshRenderer)

}  // namespace Platform
