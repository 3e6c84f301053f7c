#pragma once
// Beside a particle effect: hands the positions and sizes of its live
// particles to the shader of the effect's ParticleRenderer every frame, as
// "_NumParticles", "_ParticlesPos" and "_ParticlesSize" in a property block
// (a metaball shader there draws the merged blobs from them), with the
// effect's colour as "_Color". The arrays
// hold MaxParticles and are allocated once with the component.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Component.h"

namespace Arena {

class MetaballParticleManager : public Platform::Component {
public:
    static constexpr std::int32_t MaxParticles = 256;
    // The shader parameter names.
    static constexpr std::string_view NumParticlesName = "_NumParticles";
    static constexpr std::string_view ParticlesPosName = "_ParticlesPos";
    static constexpr std::string_view ParticlesSizeName = "_ParticlesSize";
    // The effect's start colour, so the blobs take a team's colour.
    static constexpr std::string_view ColorName = "_Color";

    // The effect whose particles are handed over; none: the one on this object.
    Platform::Ref<Platform::ParticleEffect> _particleSystem;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("_particleSystem", _particleSystem);
    }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Live particles of the last frame (more than MaxParticles may live;
    // the shader is given at most MaxParticles).
    std::int32_t NumParticles() const { return _numParticles; }
    std::span<const glm::vec4> ParticlesPos() const { return _particlesPos; }
    std::span<const float> ParticlesSize() const { return _particlesSize; }
    // The block attached to the renderer; nullptr while disabled.
    const Platform::ShaderProperties* PropertyBlock() const { return _materialPropertyBlock.get(); }

private:
    Platform::ParticleEffect* Effect() const;
    void Detach();

    Platform::Ref<Platform::ParticleRenderer> _renderer;
    std::unique_ptr<Platform::ShaderProperties> _materialPropertyBlock;
    std::int32_t _numParticles = 0;
    std::array<Platform::Particle, MaxParticles> _particles{};
    std::array<glm::vec4, MaxParticles> _particlesPos{};
    std::array<float, MaxParticles> _particlesSize{};
    bool warned = false;
};

}  // namespace Arena
