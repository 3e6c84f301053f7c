#pragma once
// How the ParticleEffect on the same object is drawn. Without one, or with
// no shader, the effect's particles are soft billboards; with a shader, the
// effect is drawn as one camera-facing square over its particles with that
// shader, which reads the values of the property block attached here (a
// metaball shader draws the particles as merged blobs from them).
#include "platform/render/RenderTarget.h"
#include "platform/render/Shader.h"
#include "platform/scene/Component.h"

namespace Platform {

class ParticleRenderer : public Component {
public:
    ShaderMaterial material;
    // Metres added around the particles' extent for the drawn square.
    float boundsPadding = 0.25f;

    void VisitFields(FieldVisitor& v) override {
        v.Field("material", material);
        v.Field("boundsPadding", boundsPadding);
    }
    void CheckFields(std::vector<FieldProblem>& problems) const override;

    // The values handed to the shader every frame; the owner keeps the
    // block alive while it is attached and detaches it (nullptr) before it
    // goes.
    void SetPropertyBlock(const ShaderProperties* block) { propertyBlock = block; }
    const ShaderProperties* GetPropertyBlock() const { return propertyBlock; }
    bool HasPropertyBlock() const { return propertyBlock != nullptr; }
    bool HasShader() const { return !material.shader.empty(); }

private:
    const ShaderProperties* propertyBlock = nullptr;
};

}  // namespace Platform
