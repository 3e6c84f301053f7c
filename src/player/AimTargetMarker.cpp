/*
 * Follows the aim system's current target with the marker object. LateUpdate asks LiveTarget for
 * an enemy, switches the child ring to match and then places the marker's own transform, which
 * carries the ring along. Whether the ring shows is held only in the child's active flag, which
 * Showing reads back.
 */
#include "player/AimTargetMarker.h"

#include <glm/gtc/quaternion.hpp>

#include "characters/UnitBase.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "player/AimSystem.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(AimTargetMarker)

namespace {

// The aim's target if the aim ran in this frame: outside the battle state
// it keeps its last choice, which nobody aims with then.
UnitBase* LiveTarget(const Platform::Scene& scene) {
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    AimSystem* aim = bootstrap ? bootstrap->TryGetSystem<AimSystem>() : nullptr;
    // The frame numbers must be equal, so the aim has to run earlier in the same frame; a marker
    // updated before it would see the previous number and hide the ring.
    if (!aim || aim->LastUpdateFrame() != scene.GetTime().frameCount) return nullptr;
    return aim->CurrentTarget();
}

}  // namespace

bool AimTargetMarker::Showing() const {
    Platform::Transform& self = GetTransform();
    return self.ChildCount() > 0 && self.GetChild(0).GetSceneObject().ActiveSelf();
}

void AimTargetMarker::LateUpdate() {
    Platform::Transform& self = GetTransform();
    if (self.ChildCount() == 0) return;
    UnitBase* target = LiveTarget(GetScene());
    Platform::SceneObject& ring = self.GetChild(0).GetSceneObject();
    if (ring.ActiveSelf() != (target != nullptr)) ring.SetActive(target != nullptr);
    if (!target) return;
    // Taken from absolute time, so no angle is stored: at 90 degrees per second, 2 seconds give
    // 180 degrees.
    float turn = glm::radians(spinSpeed) * static_cast<float>(GetScene().GetTime().time);
    self.SetPositionAndRotation(
        target->GetTransform().Position() + glm::vec3(0.0f, heightAboveFeet, 0.0f),
        glm::angleAxis(turn, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace Arena
