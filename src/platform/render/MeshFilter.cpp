/*
 * Turns a MeshFilter's mesh name into a shared primitive, unless a custom mesh is set, and checks
 * its shader name. OnCreate resolves the mesh early and logs a bad shader, while CheckFields
 * reports the same problems as a list.
 */
#include "platform/render/MeshFilter.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/render/Shader.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(MeshFilter)

std::optional<std::string> MeshFilter::CheckShader(std::string_view shader) {
    // An empty name means no shader was asked for, which is not a problem.
    if (shader.empty()) return std::nullopt;
    std::string problem = Shader::Problem(shader);
    if (problem.empty()) return std::nullopt;
    return problem;
}

void MeshFilter::CheckFields(std::vector<FieldProblem>& problems) const {
    if (!mesh.empty()) CheckMesh(mesh, "mesh", problems);
    if (auto why = CheckShader(shader)) problems.push_back({"shader", *why});
}

const std::shared_ptr<const Mesh>& MeshFilter::SharedMesh() const {
    if (custom) return custom;
    // Resolved once per name, so a bad name logs once.
    if (!resolved || resolvedName != mesh) {
        // Remembered before the lookup, so a name that fails leaves the primitive null and is not
        // tried again until the name changes.
        resolved = true;
        resolvedName = mesh;
        primitive.reset();
        if (!mesh.empty())
            if (auto shape = ResolveMesh(mesh, "MeshFilter.mesh"))
                primitive = Mesh::Primitive(*shape);
    }
    return primitive;
}

void MeshFilter::OnCreate() {
    (void)SharedMesh();
    if (auto why = CheckShader(shader))
        Log::Error("render", "[{}] MeshFilter.shader \"{}\": {}; drawn with the built-in lighting",
                   GetSceneObject().Path(), shader, *why);
}

}  // namespace Platform
