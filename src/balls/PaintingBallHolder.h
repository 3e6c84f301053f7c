#pragma once
// PaintingBallHolder: the decorative painting parts of a ball template (a
// trail effect and sphere painters). They paint by their own means; no game
// logic reads them.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class ParticleEffect;
class ParticlePainter;
}  // namespace Platform

namespace Arena {

class PaintingBallHolder : public Platform::Component {
public:
    Platform::Ref<Platform::ParticleEffect> ParticleSystem;
    std::vector<Platform::Ref<Platform::ParticlePainter>> SpherePainters;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
