/*
 * Binds a spawner's configured fields and answers from its runtime state, the ball slot and
 * removed flag, which the spawner system drives.
 */
#include "balls/BallSpawner.h"

#include "balls/BallBase.h"
#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(BallSpawner)

void BallSpawner::VisitFields(Platform::FieldVisitor& v) {
    v.Field("BallTypeSpawning", BallTypeSpawning);
    v.Field("ColdownSpawn", ColdownSpawn);
    v.Field("TeamID", teamID);
    v.Field("Pad", Pad);
}

bool BallSpawner::HasBall() const {
    return !removed && BallSlot.Get() != nullptr;
}

void BallSpawner::MarkRemoved() {
    removed = true;
    // Only the reference is dropped; the caller destroys the lying ball beforehand, while the slot
    // still leads to it.
    BallSlot.Reset();
}

}  // namespace Arena
