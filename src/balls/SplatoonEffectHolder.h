#pragma once
// SplatoonEffectHolder: the root of a paint-splat effect (a ball's burst, a
// spawner's start splat). MainEffect is the visible splash; the particle
// painter turns the splash's particles that land on a paint surface into
// paint of its colour, which stays for the whole match.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class ParticleEffect;
class ParticlePainter;
}  // namespace Platform

namespace Arena {

class SplatoonEffectHolder : public Platform::Component {
public:
    Platform::Ref<Platform::ParticleEffect> MainEffect;
    Platform::Ref<Platform::ParticlePainter> ParticlePainter;

    // Colours the splash and its paint: the start colour of MainEffect
    // (particles already emitted included, since the splash bursts the
    // moment the effect is created) and the painter's paint colour.
    void SetColor(const Platform::Color& color);

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
