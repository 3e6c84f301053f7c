#include "balls/DisableSpawnersArea.h"

#include "balls/BallBase.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(DisableSpawnersArea)

void DisableSpawnersArea::OnCreate() {
    // Without a body of its own the static trigger volume would not see the
    // balls reliably; say so once instead of silently letting balls cross.
    if (!GetComponent<Platform::Rigidbody>())
        Platform::Log::Error("balls", "[{}] DisableSpawnersArea needs a Rigidbody on its object",
                             GetSceneObject().Path());
}

void DisableSpawnersArea::OnTriggerEnter(Platform::Collider& other) {
    BallBase* ball = other.GetSceneObject().GetComponent<BallBase>();
    if (!ball || ball->GetTransform().Parent()) return;
    Platform::Tween::Rotate(ball->GetTransform(), glm::vec3(90.0f, 0.0f, 0.0f), DiveSeconds);
}

}  // namespace Arena
