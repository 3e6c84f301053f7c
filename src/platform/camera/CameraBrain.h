#pragma once
// Sits next to the rendering Camera and places it, every frame in the late
// step, at the live virtual camera (see VirtualCamera for how it is chosen),
// copying that camera's lens (field of view, orthographic size). When the
// live camera changes, the picture blends from where the camera was to the
// new shot over BlendTime seconds, so a change of shot never jumps; the
// very first shot is taken at once. With no virtual camera enabled the
// camera stays where it is.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"

namespace Platform {

class Camera;
class VirtualCamera;

class CameraBrain : public Component {
public:
    // Seconds of a blend between two shots; 0 cuts.
    float BlendTime = 0.6f;
    Ease BlendEase = Ease::InOutQuad;

    // The shot the camera is at or blending to; none if no camera is enabled.
    VirtualCamera* ActiveCamera() const { return active.Get(); }
    bool IsBlending() const { return blendLeft > 0.0f; }

    // Places the rendering camera for the frame; called by the camera rig.
    void Place(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

private:
    struct Shot {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
        float orthographicSize = 5.0f;
    };
    Shot Current(const Camera& camera) const;

    Ref<VirtualCamera> active;
    Shot blendFrom;
    float blendLeft = 0.0f;
    float blendLength = 0.0f;
    bool hasShot = false;  // a shot was placed before: later changes blend
    bool missingCameraReported = false;
};

}  // namespace Platform
