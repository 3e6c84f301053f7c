#pragma once
// Makes the liquid in a container slosh when the container moves or turns:
// the motion feeds two tilts and two sways that swing at WobbleSpeed and die
// away (Recovery, RecoverySway per second), written every frame into the
// renderer's own material as "_WobbleX", "_WobbleZ", "_SwayMaxX",
// "_SwayMaxZ" and "_SwayMaxY", which the liquid shader
// (the Shader asset "Liquid") reads. A container at rest settles to 0.
#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"

namespace Arena {

class Wobble : public Platform::Component {
public:
    // The renderer on this object, found when the component starts.
    Platform::Ref<Platform::Renderer> rend;

    // Motion measured at the end of the last frame: the velocity points
    // from where the object is to where it was (the liquid lags behind),
    // units per second; the turn is Euler degrees per frame.
    glm::vec3 lastPos{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 lastRot{0.0f};
    glm::vec3 angularVelocity{0.0f};

    // Authored tuning.
    float MaxWobble = 0.03f;     // largest tilt fed in one frame
    float SwayMax = 0.03f;       // largest sway fed in one frame
    float SwayHightMax = 0.03f;  // "_SwayMaxY" is the two sways over this
    float WobbleSpeed = 1.0f;    // swings per second
    float Recovery = 1.0f;       // fraction of the tilt lost per second
    float RecoverySway = 5.0f;   // fraction of the sway lost per second

    // The values written last frame.
    float wobbleAmountX = 0.0f;
    float wobbleAmountZ = 0.0f;
    float wobbleSwayMaxZ = 0.0f;
    float wobbleSwayMaxX = 0.0f;
    float wobbleSwayMaxY = 0.0f;

    // Decaying amplitudes.
    float wobbleAmountToAddSwayMaxZ = 0.0f;
    float wobbleAmountToAddSwayMaxX = 0.0f;
    float wobbleAmountToAddSwayMaxY = 0.0f;  // kept for the material's sake; nothing feeds it
    float wobbleAmountToAddX = 0.0f;
    float wobbleAmountToAddZ = 0.0f;

    float pulse = 0.0f;
    float time = 0.5f;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("MaxWobble", MaxWobble);
        v.Field("SwayMax", SwayMax);
        v.Field("SwayHightMax", SwayHightMax);
        v.Field("WobbleSpeed", WobbleSpeed);
        v.Field("Recovery", Recovery);
        v.Field("RecoverySway", RecoverySway);
    }
    void OnStart() override;
    // After the frame's movement (walking, tweens, agents), so the motion
    // measured is this frame's.
    void LateUpdate() override;

    // One frame of `deltaTime` seconds (LateUpdate's body).
    void Step(float deltaTime);
};

}  // namespace Arena
