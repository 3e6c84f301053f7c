/*
 * Works out where UI elements lie in canvas units and how those map to screen pixels. Place finds
 * the nearest ancestor with a RectTransform or Canvas, resolves the element inside that ancestor's
 * layout, then combines their scale-and-offset maps. The layout rectangle ignores the element's
 * own animation, which only Drawn applies. Nothing is cached, so every query walks the chain
 * again.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/render/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

namespace Platform {

// For a parent 720 wide, both anchors and the pivot at 0.5, sizeDelta 200 and anchoredPosition 10,
// the pivot point is 370 and the rectangle spans 270 to 470. With anchors 0 and 1, sizeDelta is
// added to the parent's full width instead.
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

UIRect RectTransform::Placement::Drawn() const {
    glm::vec2 a = layout.min * scale + offset;
    glm::vec2 b = layout.max * scale + offset;
    // A negative scale mirrors: the rectangle still has min below max.
    return {glm::min(a, b), glm::max(a, b)};
}

RectTransform::Placement RectTransform::Place() const {
    // The canvas's own RectTransform is the whole canvas, never animated.
    if (auto* canvas = GetSceneObject().GetComponent<Canvas>()) return {canvas->Rect()};
    // Used when no ancestor has either component: the whole screen, in pixels.
    Placement parent{{{0.0f, 0.0f},
                      {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}}};
    for (SceneObject* o = GetSceneObject().Parent(); o; o = o->Parent()) {
        if (auto* rt = o->GetComponent<RectTransform>()) {
            parent = rt->Place();
            break;
        }
        if (auto* canvas = o->GetComponent<Canvas>()) {
            parent = {canvas->Rect()};
            break;
        }
    }
    Placement placed;
    placed.layout = Resolve(parent.layout);
    // This element's own map: scale about its pivot point, then the offset;
    // then the parent's map on top.
    const Transform& transform = GetTransform();
    glm::vec2 ownScale{transform.LocalScale()};
    glm::vec2 ownOffset{transform.LocalPosition()};
    glm::vec2 pivotPoint = glm::mix(placed.layout.min, placed.layout.max, pivot);
    // Keeps the pivot point fixed while scaling: with pivot point 100 and scale 2 the shift is
    // -100, so 100 stays at 100 and 150 goes to 200.
    glm::vec2 ownShift = pivotPoint * (1.0f - ownScale) + ownOffset;
    placed.scale = ownScale * parent.scale;
    placed.offset = ownShift * parent.scale + parent.offset;
    return placed;
}

UIRect RectTransform::CanvasRect() const {
    return Place().Drawn();
}

UIRect RectTransform::LayoutRect() const {
    return Place().layout;
}

glm::vec2 RectTransform::DrawScale() const {
    return glm::abs(Place().scale);
}

UIRect RectTransform::ScreenRect() const {
    auto* canvas = GetSceneObject().GetComponentInParent<Canvas>();
    return CanvasRect().Scaled(canvas ? canvas->ScaleFactor() : 1.0f);
}

float Canvas::ScaleFactor() const {
    float w = static_cast<float>(Screen::Width()) / std::max(referenceResolution.x, 1.0f);
    float h = static_cast<float>(Screen::Height()) / std::max(referenceResolution.y, 1.0f);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Width ratio 2 and height ratio 0.5 at t 0.5 average to 0 in log2, giving a factor of 1. The
    // lower bounds keep log2 finite when the screen size is zero.
    return std::exp2(glm::mix(std::log2(std::max(w, 1e-6f)), std::log2(std::max(h, 1e-6f)), t));
}

UIRect Canvas::Rect() const {
    float s = ScaleFactor();
    return {{0.0f, 0.0f},
            {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s}};
}

void Canvas::Update() {
    GetScene().GetService<UISystem>().ProcessFrame();
}

PLATFORM_REGISTER_COMPONENT(RectTransform)
PLATFORM_REGISTER_COMPONENT(Canvas)

}  // namespace Platform
