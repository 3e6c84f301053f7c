#pragma once
// CameraInstaller (Order 1000): fits the cameras' field of view to the
// screen, so that every screen shows the horizontal view the scenes were
// designed for at targetResolution.
//
// For a camera with base vertical angle b (degrees), design aspect d
// (targetResolution x / y, optionally clamped into screenRatioClamp) and
// screen aspect s (width / height): v = 2 atan(tan(b / 2) d / s). A screen
// narrower than the design (s < d) widens the vertical angle. An
// orthographic camera keeps the same horizontal extent: size = base d / s.
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "framework/bootstrap/IInstaller.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"

namespace Vantor {

class CameraInstaller : public Installer {
public:
    std::int32_t Order() const override { return 1000; }
    void Process() override;

    // Re-applies the fit to every captured camera.
    void Resize();
    // Captures one more camera (and optionally fits at once).
    void AddCamera(Platform::Camera& camera, bool autoResize);

    // The fitted vertical angle, degrees, in single precision as the fit
    // computes it.
    static float FitFieldOfView(float baseDegrees, float designAspect, float screenAspect);
    // The design aspect after the optional clamp.
    float DesignAspect() const;

    // Scene data, settable from code for scenes built there.
    bool scaleFOV = false;
    bool allCameras = false;
    bool clampAspectRatio = false;
    std::vector<Platform::Ref<Platform::Camera>> cameras;
    glm::vec2 targetResolution{720.0f, 1280.0f};
    glm::vec2 screenRatioClamp{0.0f, 1.0f};

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    void Capture(Platform::Camera& camera);

    // Camera -> its base value (field of view, or orthographic size).
    std::vector<std::pair<Platform::Ref<Platform::Camera>, float>> fovDictionary;
};

}  // namespace Vantor
