/*
 * Moves the scene's rendering camera to the live virtual camera, blending when the live one
 * changes. The brain joins the scene's CameraRig while enabled, and Place asks that rig which
 * camera is live. A change stores the current picture as the start of a blend, and later calls
 * count the remaining time down.
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/camera/CameraRig.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace Platform {

void CameraBrain::OnEnable() {
    GetScene().GetService<CameraRig>().Add(*this);
}

void CameraBrain::OnDisable() {
    if (auto* rig = GetScene().TryGetService<CameraRig>()) rig->Remove(*this);
}

CameraBrain::Shot CameraBrain::Current(const Camera& camera) const {
    const Transform& t = camera.GetTransform();
    return {t.Position(), t.Rotation(), camera.fieldOfView, camera.orthographicSize};
}

void CameraBrain::Place(float deltaTime) {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        // Reported once, since Place runs every frame.
        if (!missingCameraReported)
            Log::Error("camera",
                       "[{}] CameraBrain: no Camera on this object; add one next to the brain",
                       GetSceneObject().Path());
        missingCameraReported = true;
        return;
    }
    VirtualCamera* live = GetScene().GetService<CameraRig>().Live();
    if (!live) return;
    if (live != active.Get()) {
        // Blend only between two shots; the first shot of the scene is a cut.
        blendFrom = Current(*camera);
        blendLength = hasShot ? std::max(0.0f, BlendTime) : 0.0f;
        hasShot = true;
        blendLeft = blendLength;
        active = Ref<VirtualCamera>(live);
    }
    const Transform& shot = live->GetTransform();
    // Read anew on each call, so a blend follows a live camera that is itself moving.
    Shot target{shot.Position(), shot.Rotation(), live->FieldOfView, live->OrthographicSize};
    if (blendLeft > 0.0f) {
        blendLeft = std::max(0.0f, blendLeft - deltaTime);
        // With a length of 0.6 and 0.45 left, the ease gets 0.25. The length is above zero here
        // because blendLeft started from it.
        float f = Evaluate(BlendEase, 1.0f - blendLeft / blendLength);
        target.position = blendFrom.position + (target.position - blendFrom.position) * f;
        glm::quat to = target.rotation;
        // A quaternion and its negative are the same rotation; flipping the sign makes the blend
        // turn the shorter way.
        if (glm::dot(blendFrom.rotation, to) < 0.0f) to = -to;
        target.rotation = glm::normalize(glm::slerp(blendFrom.rotation, to, f));
        target.fieldOfView =
            blendFrom.fieldOfView + (target.fieldOfView - blendFrom.fieldOfView) * f;
        target.orthographicSize =
            blendFrom.orthographicSize + (target.orthographicSize - blendFrom.orthographicSize) * f;
    }
    camera->GetTransform().SetPositionAndRotation(target.position, target.rotation);
    camera->fieldOfView = target.fieldOfView;
    camera->orthographicSize = target.orthographicSize;
}

void CameraBrain::VisitFields(FieldVisitor& v) {
    v.Field("BlendTime", BlendTime);
    v.Field("BlendEase", BlendEase);
}

PLATFORM_REGISTER_COMPONENT(CameraBrain)

}  // namespace Platform
