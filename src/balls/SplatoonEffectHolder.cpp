/*
 * Hands one colour to both the visible splash and the painter of a splat effect; either reference
 * may be unset, and the other is still coloured.
 */
#include "balls/SplatoonEffectHolder.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(SplatoonEffectHolder)

void SplatoonEffectHolder::VisitFields(Platform::FieldVisitor& v) {
    v.Field("MainEffect", MainEffect);
    v.Field("ParticlePainter", ParticlePainter);
}

void SplatoonEffectHolder::SetColor(const Platform::Color& color) {
    if (auto* effect = MainEffect.Get()) {
        effect->SetStartColor(color);
        // The start colour serves particles still to be emitted, so living ones are recoloured one
        // by one.
        for (auto& particle : effect->MutableParticles()) particle.color = color;
    }
    if (auto* painter = ParticlePainter.Get()) painter->paintColor = color;
}

}  // namespace Arena
