/*
 * Registers the component type and hands its trail effect and sphere painters by name to a field
 * visitor; nothing here runs during play.
 */
#include "balls/PaintingBallHolder.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(PaintingBallHolder)

void PaintingBallHolder::VisitFields(Platform::FieldVisitor& v) {
    v.Field("ParticleSystem", ParticleSystem);
    v.Field("SpherePainters", SpherePainters);
}

}  // namespace Arena
