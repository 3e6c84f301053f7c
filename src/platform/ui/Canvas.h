#pragma once
// The root of a UI tree. Its rectangle is the whole screen, in canvas units:
// layouts are authored for `referenceResolution` (a 720 x 1280 portrait
// phone) and scaled to the real screen by ScaleFactor(), so widgets keep
// their proportions on any screen.
//
// Each frame, before any game Update, the canvas lets the scene's UISystem
// route the pointer to its buttons and joysticks.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

class Canvas : public Component {
public:
    // Before every game Update, so a joystick moved this frame is read this
    // frame.
    static constexpr int ExecutionOrder = -10000;

    glm::vec2 referenceResolution{720.0f, 1280.0f};
    // 0 scales by the width ratio, 1 by the height ratio; in between blends
    // them (logarithmically, so 0.5 treats widening and narrowing alike).
    float matchWidthOrHeight = 0.5f;
    // Higher canvases draw above lower ones and get the pointer first.
    std::int32_t sortingOrder = 0;

    void VisitFields(FieldVisitor& v) override {
        v.Field("referenceResolution", referenceResolution);
        v.Field("matchWidthOrHeight", matchWidthOrHeight);
        v.Field("sortingOrder", sortingOrder);
    }

    // Screen pixels per canvas unit for the current Screen size.
    float ScaleFactor() const;
    // The screen in canvas units: (0, 0) to Screen size / ScaleFactor.
    UIRect Rect() const;

    void Update() override;
};

}  // namespace Platform
