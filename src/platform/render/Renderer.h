#pragma once
// Base of the components that make an object visible. A renderer owns its
// material instance (see Material.h) and is drawn while it is enabled and its
// object is active.
#include "platform/render/Material.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/scene/Component.h"

namespace Platform {

class Renderer : public Component {
public:
    // This renderer's own material instance; changing it changes only this
    // renderer.
    Material& GetMaterial() { return material; }
    const Material& GetMaterial() const { return material; }

    void VisitFields(FieldVisitor& v) override { v.Field("material", material); }

protected:
    // The problem of a mesh name that is not a primitive's, or none.
    static void CheckMesh(std::string_view name, std::string field,
                          std::vector<FieldProblem>& problems);
    // Parses a mesh name from a file, logging one error that names the object
    // when it is not a known primitive.
    std::optional<PrimitiveMesh> ResolveMesh(std::string_view name, std::string_view field) const;

private:
    Material material;
};

// One primitive shape on this object's transform.
class MeshRenderer : public Renderer {
public:
    // "box", "sphere", "capsule", "cylinder", "plane" or "quad" (PrimitiveMesh.h).
    std::string mesh = "box";

    void VisitFields(FieldVisitor& v) override {
        Renderer::VisitFields(v);
        v.Field("mesh", mesh);
    }
    void CheckFields(std::vector<FieldProblem>& problems) const override;
    void OnCreate() override;

    // The shape to draw, or nullopt when `mesh` names no primitive.
    std::optional<PrimitiveMesh> Mesh() const;

private:
    mutable std::string resolvedName;
    mutable std::optional<PrimitiveMesh> resolved;
    mutable bool parsed = false;
};

// A primitive part attached to a bone of a character.
struct BonePart {
    // The bone it follows; none means the renderer's own object.
    Ref<Transform> bone;
    std::string mesh = "capsule";
    // Pose of the part in the bone's space (metres, Euler degrees in files).
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    void VisitFields(FieldVisitor& v) {
        v.Field("bone", bone);
        v.Field("mesh", mesh);
        v.Field("offset", offset);
        v.Field("rotation", rotation);
        v.Field("scale", scale);
    }
};

// A character's body: several bone-attached primitive parts sharing ONE
// material instance, so the game recolours the whole body through it. The
// renderer also casts the soft blob shadow under the character.
class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<BonePart> parts;
    // Radius of the blob shadow on the ground, metres; 0 for none.
    float shadowRadius = 0.6f;

    void VisitFields(FieldVisitor& v) override {
        Renderer::VisitFields(v);
        v.Field("parts", parts);
        v.Field("shadowRadius", shadowRadius);
    }
    void CheckFields(std::vector<FieldProblem>& problems) const override;
    void OnCreate() override;

    // World matrix of part `index` (bone pose, then the part's offset).
    glm::mat4 PartMatrix(std::size_t index) const;
    std::optional<PrimitiveMesh> PartMesh(std::size_t index) const;

private:
    std::vector<std::optional<PrimitiveMesh>> meshes;
};

}  // namespace Platform
