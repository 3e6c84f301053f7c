#include "decor/Wobble.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(Wobble)

namespace {

constexpr float TwoPi = 6.28318530717958647f;

// The turn between two Euler angles in [0, 360), the short way: turning
// from 359 to 1 degree is 2 degrees, not -358.
glm::vec3 Turn(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 turn = to - from;
    for (int i = 0; i < 3; ++i) turn[i] = std::remainder(turn[i], 360.0f);
    return turn;
}

float Feed(float scale, float motion) {
    return std::clamp(scale * motion, -scale, scale);
}

}  // namespace

void Wobble::OnStart() {
    rend = Platform::Ref<Platform::Renderer>(GetComponent<Platform::Renderer>());
    if (!rend)
        Platform::Log::Error("decor", "[{}] Wobble has no renderer on its object to show it",
                             GetSceneObject().Path());
    // Measured from where the object starts: otherwise a container placed
    // away from the origin would slosh as if it had just flown there.
    lastPos = GetTransform().Position();
    lastRot = GetTransform().EulerAngles();
}

void Wobble::LateUpdate() {
    Step(GetScene().GetTime().deltaTime);
}

void Wobble::Step(float deltaTime) {
    // A frame that takes no time (a paused game) moves nothing and would
    // divide by zero below.
    if (!(deltaTime > 0.0f)) return;

    // 1. Feed the amplitudes from last frame's motion.
    wobbleAmountToAddX += Feed(MaxWobble, velocity.x + angularVelocity.z * 0.2f);
    wobbleAmountToAddZ += Feed(MaxWobble, velocity.z + angularVelocity.x * 0.2f);
    wobbleAmountToAddSwayMaxX += Feed(SwayMax, velocity.z + angularVelocity.x * 0.02f);
    wobbleAmountToAddSwayMaxZ += Feed(SwayMax, velocity.x + angularVelocity.z * 0.02f);

    // 2-3. Advance the clock; the amplitudes die away towards 0.
    time += deltaTime;
    const float recover = std::clamp(deltaTime * Recovery, 0.0f, 1.0f);
    const float recoverSway = std::clamp(deltaTime * RecoverySway, 0.0f, 1.0f);
    wobbleAmountToAddX -= wobbleAmountToAddX * recover;
    wobbleAmountToAddZ -= wobbleAmountToAddZ * recover;
    wobbleAmountToAddSwayMaxX -= wobbleAmountToAddSwayMaxX * recoverSway;
    wobbleAmountToAddSwayMaxZ -= wobbleAmountToAddSwayMaxZ * recoverSway;

    // 4-5. Swing them.
    pulse = TwoPi * WobbleSpeed;
    const float swing = std::sin(pulse * time);
    wobbleAmountX = wobbleAmountToAddX * swing;
    wobbleAmountZ = wobbleAmountToAddZ * swing;
    wobbleSwayMaxZ = wobbleAmountToAddSwayMaxZ * swing;
    wobbleSwayMaxX = wobbleAmountToAddSwayMaxX * swing;
    wobbleSwayMaxY = SwayHightMax != 0.0f ? (wobbleSwayMaxZ + wobbleSwayMaxX) / SwayHightMax : 0.0f;

    // 6. Hand them to the liquid shader.
    if (rend) {
        Platform::Material& material = rend->GetMaterial();
        material.SetFloat("_WobbleX", wobbleAmountX);
        material.SetFloat("_WobbleZ", wobbleAmountZ);
        material.SetFloat("_SwayMaxZ", wobbleSwayMaxZ);
        material.SetFloat("_SwayMaxX", wobbleSwayMaxX);
        material.SetFloat("_SwayMaxY", wobbleSwayMaxY);
    }

    // 7. Measure this frame's motion for the next.
    const Platform::Transform& t = GetTransform();
    const glm::vec3 position = t.Position(), rotation = t.EulerAngles();
    velocity = (lastPos - position) / deltaTime;
    angularVelocity = Turn(lastRot, rotation);
    lastPos = position;
    lastRot = rotation;
}

}  // namespace Arena
