#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle.
// Coordinates are canvas units (reference pixels), y pointing down, (0, 0)
// at the parent's top-left corner.
//
//   anchor points a0, a1 = parent.min + anchorMin * parentSize,
//                          parent.min + anchorMax * parentSize
//   size                 = (a1 - a0) + sizeDelta
//   pivot point          = lerp(a0, a1, pivot) + anchoredPosition
//   rect                 = [pivot point - pivot * size, + size]
//
// So a 200 x 80 button anchored at the centre with anchoredPosition (0, 100)
// on a 1280 x 720 parent spans (540, 420) - (740, 500).
#include "platform/scene/Component.h"

namespace Platform {

struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    UIRect Scaled(float s) const { return {min * s, max * s}; }
    friend bool operator==(const UIRect&, const UIRect&) = default;
};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    void VisitFields(FieldVisitor& v) override {
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("pivot", pivot);
        v.Field("anchoredPosition", anchoredPosition);
        v.Field("sizeDelta", sizeDelta);
    }

    // The formulas above, for a given parent rectangle.
    UIRect Resolve(const UIRect& parent) const;
    // The rectangle in canvas units: resolved up the chain of parents to the
    // Canvas (a parent without a RectTransform is skipped).
    UIRect CanvasRect() const;
    // The rectangle in screen pixels (canvas units times the scale factor).
    UIRect ScreenRect() const;
};

}  // namespace Platform
