/*
 * Records each camera's authored view size and derives a fitted one from it for the current
 * screen. Process captures all the chosen cameras and then runs Resize; AddCamera can put a
 * latecomer through the same two steps. Resize reads its base from the recorded pairs and not from
 * the camera, so running it again does not compound an earlier fit.
 */
#include "framework/bootstrap/CameraInstaller.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

void CameraInstaller::Process() {
    if (!scaleFOV) return;
    std::vector<Platform::Camera*> found;
    if (allCameras) {
        found = GetScene().FindAll<Platform::Camera>();
    } else {
        for (const auto& camera : cameras)
            if (camera) found.push_back(camera.Get());
    }
    for (Platform::Camera* camera : found) Capture(*camera);
    Resize();
}

void CameraInstaller::Capture(Platform::Camera& camera) {
    fovDictionary.emplace_back(&camera,
                               camera.orthographic ? camera.orthographicSize : camera.fieldOfView);
}

// The default 720x1280 gives 0.5625; a 1920x1080 design gives about 1.78, which the default clamp
// range of 0 to 1 lowers to 1.
float CameraInstaller::DesignAspect() const {
    float d = targetResolution.x / targetResolution.y;
    if (clampAspectRatio) {
        if (d < screenRatioClamp.x)
            d = screenRatioClamp.x;
        else if (d > screenRatioClamp.y)
            d = screenRatioClamp.y;
    }
    return d;
}

// The base angle gives half the view's width at unit distance, and dividing that by the screen
// aspect gives the new half height. For 60 degrees, design 0.5625 and screen 0.45, the half width
// is 0.325 and the half height 0.722, so the result is about 71.6 degrees.
float CameraInstaller::FitFieldOfView(float baseDegrees, float designAspect, float screenAspect) {
    float h = std::atan(designAspect * std::tan(baseDegrees * 0.0174532924f * 0.5f));
    return 2.0f * std::atan(std::tan(h) / screenAspect) * 57.29578f;
}

void CameraInstaller::Resize() {
    if (!scaleFOV) {
        Platform::Log::Info("framework", "Resize is disabled in Installer's settings");
        return;
    }
    const int width = Platform::Screen::Width(), height = Platform::Screen::Height();
    const float s = static_cast<float>(width) / static_cast<float>(height);
    const float d = DesignAspect();
    Platform::Log::Info("framework", "Current screen size is {}x{}. Aspect ratio is {}", width,
                        height, s);
    // A zero height or design height would write NaN or infinity into every
    // camera and leave the picture blank; keep the authored values instead.
    if (!std::isfinite(s) || !std::isfinite(d) || s <= 0.0f || d <= 0.0f) {
        Platform::Log::Error(
            "framework",
            "[{}] CameraInstaller: cannot fit the cameras: screen {}x{}, targetResolution "
            "{}x{}; both need a positive width and height",
            GetSceneObject().Path(), width, height, targetResolution.x, targetResolution.y);
        return;
    }
    for (auto& [ref, base] : fovDictionary) {
        Platform::Camera* camera = ref.Get();
        if (!camera) continue;
        // A camera must keep the projection it was captured with, since base is either degrees or
        // a size. An orthographic size of 5 with d 0.5625 and s 0.45 becomes 6.25.
        if (camera->orthographic)
            camera->orthographicSize = base * d / s;
        else
            camera->fieldOfView = FitFieldOfView(base, d, s);
    }
}

void CameraInstaller::AddCamera(Platform::Camera& camera, bool autoResize) {
    if (!scaleFOV) return;
    // A second capture would record the already fitted value as the base, and the next Resize
    // would apply the fit twice.
    for (const auto& entry : fovDictionary)
        if (entry.first.Get() == &camera) {
            Platform::Log::Info("framework", "Camera was already added");
            return;
        }
    Capture(camera);
    if (autoResize) Resize();
}

void CameraInstaller::VisitFields(Platform::FieldVisitor& v) {
    v.Field("scaleFOV", scaleFOV);
    v.Field("allCameras", allCameras);
    v.Field("clampAspectRatio", clampAspectRatio);
    v.Field("cameras", cameras);
    v.Field("targetResolution", targetResolution);
    v.Field("screenRatioClamp", screenRatioClamp);
}

PLATFORM_REGISTER_COMPONENT(CameraInstaller)

}  // namespace Vantor
