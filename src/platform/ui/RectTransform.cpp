#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace Platform {

UIRect RectTransform::Resolve(const UIRect& parent) const {
    glm::vec2 parentSize = parent.Size();
    glm::vec2 a0 = parent.min + anchorMin * parentSize;
    glm::vec2 a1 = parent.min + anchorMax * parentSize;
    glm::vec2 size = (a1 - a0) + sizeDelta;
    glm::vec2 pivotPoint = glm::mix(a0, a1, pivot) + anchoredPosition;
    UIRect rect;
    rect.min = pivotPoint - pivot * size;
    rect.max = rect.min + size;
    return rect;
}

UIRect RectTransform::CanvasRect() const {
    // The canvas's own RectTransform is the whole canvas.
    if (auto* canvas = GetSceneObject().GetComponent<Canvas>()) return canvas->Rect();
    for (SceneObject* o = GetSceneObject().Parent(); o; o = o->Parent()) {
        if (auto* parent = o->GetComponent<RectTransform>()) return Resolve(parent->CanvasRect());
        if (auto* canvas = o->GetComponent<Canvas>()) return Resolve(canvas->Rect());
    }
    // No canvas above: relative to the screen.
    return Resolve({{0.0f, 0.0f}, {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}});
}

UIRect RectTransform::ScreenRect() const {
    auto* canvas = GetSceneObject().GetComponentInParent<Canvas>();
    return CanvasRect().Scaled(canvas ? canvas->ScaleFactor() : 1.0f);
}

float Canvas::ScaleFactor() const {
    float w = static_cast<float>(Screen::Width()) / std::max(referenceResolution.x, 1.0f);
    float h = static_cast<float>(Screen::Height()) / std::max(referenceResolution.y, 1.0f);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(glm::mix(std::log2(std::max(w, 1e-6f)), std::log2(std::max(h, 1e-6f)), t));
}

UIRect Canvas::Rect() const {
    float s = ScaleFactor();
    return {{0.0f, 0.0f}, {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s}};
}

void Canvas::Update() { GetScene().GetService<UISystem>().ProcessFrame(); }

PLATFORM_REGISTER_COMPONENT(RectTransform)
PLATFORM_REGISTER_COMPONENT(Canvas)

}  // namespace Platform
