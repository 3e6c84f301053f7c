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
//
// On top of that layout the object's Transform animates the element: its
// local scale (x, y) scales the rectangle about its pivot point and its local
// position (x, y) moves it, in canvas units along the same axes as
// anchoredPosition (y down). Both carry over to everything beneath it, the
// way a scaled parent scales its children. So the transform tweens (move,
// scale, shake, punch) act on widgets. Rotation and z are not shown: UI is
// drawn upright (a rotation tween on a UI object logs a warning).
#include "platform/scene/Component.h"

namespace Platform {

struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    UIRect Scaled(float s) const { return {min * s, max * s}; }
    UIRect Translated(glm::vec2 d) const { return {min + d, max + d}; }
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
    // The rectangle in canvas units as drawn: resolved up the chain of
    // parents to the Canvas (a parent without a RectTransform is skipped),
    // with the Transform scales and offsets of the chain applied.
    UIRect CanvasRect() const;
    // The rectangle from the layout fields alone, without any Transform.
    UIRect LayoutRect() const;
    // The scale the element is drawn at (the product of the chain's local
    // scales), for what is sized in canvas units inside it (font size,
    // corner radius).
    glm::vec2 DrawScale() const;
    // The rectangle in screen pixels (canvas units times the scale factor).
    UIRect ScreenRect() const;

    // The layout rectangle and the map from it to the drawn one
    // (p -> p * scale + offset).
    struct Placement {
        UIRect layout;
        glm::vec2 scale{1.0f};
        glm::vec2 offset{0.0f};
        UIRect Drawn() const;
    };
    Placement Place() const;
};

}  // namespace Platform
