#pragma once
// The rendering camera: where the picture is taken from. Its pose is its
// object's transform (the camera brain moves it to the active virtual
// camera); the renderer reads these values every frame.
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace Platform {

class Camera : public Component {
public:
    // Vertical field of view, degrees (perspective cameras).
    float fieldOfView = 60.0f;
    bool orthographic = false;
    // Half the vertical extent in world units (orthographic cameras).
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.0f;
    Color backgroundColor{0.53f, 0.74f, 0.92f, 1.0f};

    void VisitFields(FieldVisitor& v) override {
        v.Field("fieldOfView", fieldOfView);
        v.Field("orthographic", orthographic);
        v.Field("orthographicSize", orthographicSize);
        v.Field("nearClipPlane", nearClipPlane);
        v.Field("farClipPlane", farClipPlane);
        v.Field("backgroundColor", backgroundColor);
    }
};

}  // namespace Platform
