#pragma once
// A renderer of a mesh held in memory rather than a primitive named once: a
// level's pieces combined into one mesh, or a primitive drawn through a
// shader of its own (a liquid). In files:
//
//     {"type": "MeshFilter", "mesh": "cylinder", "shader": "Liquid",
//      "material": {"_MainColor": [0.2, 0.8, 0.4, 1]}}
//
// `mesh` names a primitive to start with (empty: nothing until code gives a
// mesh with SetMesh). `shader` names a Shader asset (Shader.h: "Liquid" is
// assets/Shaders/Liquid.json); empty draws with the built-in lighting,
// vertex colours times the material's. The shader gets the mesh's
// "aPosition", "aNormal" and "aColor" (locations 0 to 2), "uModel",
// "uNormalMatrix", "uViewProjection", "uColor" (the material's shaded
// colour), "uLightDirection" and "uEye", and every float and colour
// property of the material as a uniform of the same name ("_WobbleX" ->
// uniform float _WobbleX), so code can drive it through
// GetMaterial().SetFloat. It draws like any opaque or clear mesh (its
// blend and depth settings are for render passes).
#include <memory>
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"  // Renderer.h's BonePart needs it complete

namespace Platform {

class MeshFilter : public Renderer {
public:
    std::string mesh;
    std::string shader;

    void VisitFields(FieldVisitor& v) override {
        Renderer::VisitFields(v);
        v.Field("mesh", mesh);
        v.Field("shader", shader);
    }
    void CheckFields(std::vector<FieldProblem>& problems) const override;
    void OnCreate() override;

    // The mesh drawn: the one given with SetMesh, else the primitive `mesh`
    // names (looked up again when the name changes), else none.
    const std::shared_ptr<const Mesh>& SharedMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> newMesh) { custom = std::move(newMesh); }

    // Why `shader` cannot be used (no such shader asset, a source that
    // cannot be read); nullopt for an empty or usable one.
    static std::optional<std::string> CheckShader(std::string_view shader);

private:
    std::shared_ptr<const Mesh> custom;
    mutable std::shared_ptr<const Mesh> primitive;
    mutable std::string resolvedName;
    mutable bool resolved = false;
};

}  // namespace Platform
