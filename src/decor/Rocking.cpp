/*
 * Each pose is computed from the rest pose saved in OnStart and a sine of the elapsed time, not
 * from the previous pose, so errors do not build up.
 */
#include "decor/Rocking.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(Rocking)

void Rocking::OnStart() {
    restPosition = GetTransform().LocalPosition();
    restRotation = GetTransform().LocalRotation();
}

void Rocking::Update() {
    // Also turns away NaN; a zero period would divide by zero below.
    if (!(period > 0.0f)) return;
    elapsed = std::fmod(elapsed + GetScene().GetTime().deltaTime, static_cast<double>(period));
    // With period 2, elapsed 0.5 gives swing 1: full distance and angle.
    const float swing = std::sin(6.28318530717958647f * static_cast<float>(elapsed) / period);
    Platform::Transform& t = GetTransform();
    t.SetLocalPosition(restPosition + restRotation * glm::vec3(distance * swing, 0.0f, 0.0f));
    t.SetLocalRotation(restRotation *
                       glm::angleAxis(glm::radians(angle * swing), glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace Arena
