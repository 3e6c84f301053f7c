/*
 * Copies an effect's live particles into a property block attached to the effect's renderer by raw
 * pointer. OnEnable creates and attaches the block, LateUpdate refills it, and OnDisable and
 * OnDestroy detach it before freeing it, so the renderer is not left pointing at freed memory.
 * Between enables the block is null, which LateUpdate takes as a sign to do nothing.
 */
#include "effects/MetaballParticleManager.h"

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

Platform::ParticleEffect* MetaballParticleManager::Effect() const {
    // An assigned effect wins over one on this object; the result can be null, so callers check
    // it.
    if (_particleSystem) return _particleSystem.Get();
    return GetComponent<Platform::ParticleEffect>();
}

void MetaballParticleManager::OnEnable() {
    _materialPropertyBlock = std::make_unique<Platform::ShaderProperties>();
    _materialPropertyBlock->SetInt(NumParticlesName, 0);
    // Every name set once: later frames overwrite in place.
    _materialPropertyBlock->SetVectorArray(ParticlesPosName, {});
    _materialPropertyBlock->SetFloatArray(ParticlesSizeName, {});
    Platform::ParticleEffect* effect = Effect();
    if (effect) _materialPropertyBlock->SetVector(ColorName, effect->GetStartColor());
    // Looked up on the effect's own object, which may not be this one, and only here: a renderer
    // added later is found at the next enable.
    Platform::ParticleRenderer* renderer =
        effect ? effect->GetComponent<Platform::ParticleRenderer>() : nullptr;
    _renderer = Platform::Ref<Platform::ParticleRenderer>(renderer);
    if (renderer) {
        renderer->SetPropertyBlock(_materialPropertyBlock.get());
    } else if (!warned) {
        // Stays set, so enabling again does not repeat the error.
        warned = true;
        Platform::Log::Error(
            "effects", "[{}] MetaballParticleManager: {}; the particles are not handed over",
            GetSceneObject().Path(),
            effect ? "the particle effect has no ParticleRenderer to draw it"
                   : "no particle effect (_particleSystem, or one on this object)");
    }
}

void MetaballParticleManager::Detach() {
    // Only this component's own block is taken off; one that other code has attached since stays
    // in place.
    if (_renderer && _renderer->GetPropertyBlock() == _materialPropertyBlock.get())
        _renderer->SetPropertyBlock(nullptr);
    _renderer.Reset();
}

void MetaballParticleManager::OnDisable() {
    if (_materialPropertyBlock) _materialPropertyBlock->Clear();
    Detach();
    _materialPropertyBlock.reset();
}

void MetaballParticleManager::OnDestroy() {
    // After OnDisable both the reference and the block are already empty, and this changes
    // nothing.
    Detach();
    _materialPropertyBlock.reset();
}

void MetaballParticleManager::LateUpdate() {
    Platform::ParticleEffect* effect = Effect();
    if (!_materialPropertyBlock || !_renderer || !effect) return;
    const std::vector<Platform::Particle>& live = effect->Particles();
    // 1-2. The live count, and up to MaxParticles of them.
    _numParticles = static_cast<std::int32_t>(live.size());
    // With 300 live particles _numParticles reports 300 but handed is 256, which keeps the copies
    // below inside the fixed arrays.
    const auto handed = static_cast<std::size_t>(std::min(_numParticles, MaxParticles));
    std::copy_n(live.begin(), handed, _particles.begin());
    // 3. Positions and sizes.
    for (std::size_t i = 0; i < handed; ++i) {
        _particlesPos[i] = glm::vec4(_particles[i].position, 0.0f);
        _particlesSize[i] = _particles[i].size;
    }
    // 4. Into the block. The shader is given the count the arrays hold: past
    //    MaxParticles it would read beyond them.
    _materialPropertyBlock->SetVectorArray(ParticlesPosName,
                                           std::span(_particlesPos.data(), handed));
    _materialPropertyBlock->SetFloatArray(ParticlesSizeName,
                                          std::span(_particlesSize.data(), handed));
    _materialPropertyBlock->SetInt(NumParticlesName, static_cast<std::int32_t>(handed));
    // The ink takes the effect's colour (a team's, set when the effect plays).
    _materialPropertyBlock->SetVector(ColorName, effect->GetStartColor());
    // Attached again each frame, so a block set by other code in between is replaced.
    _renderer->SetPropertyBlock(_materialPropertyBlock.get());
}

PLATFORM_REGISTER_COMPONENT(MetaballParticleManager)

}  // namespace Arena
