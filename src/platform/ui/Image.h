#pragma once
// A filled shape of the UI: a rectangle (corners optionally rounded) or an
// ellipse, in a colour times a tint. Drawn over its RectTransform.
#include "platform/scene/Component.h"

namespace Platform {

class Image : public Component {
public:
    // "" or "rect": the rectangle; "circle": the ellipse inscribed in it.
    std::string sprite;
    Color color{1.0f};
    // Multiplies `color`; buttons use it to show their pressed state.
    Color tint{1.0f};
    // Corner radius, canvas units (0: square corners).
    float cornerRadius = 0.0f;

    void VisitFields(FieldVisitor& v) override {
        v.Field("sprite", sprite);
        v.Field("color", color);
        v.Field("tint", tint);
        v.Field("cornerRadius", cornerRadius);
    }
    void OnCreate() override;

    Color DrawColor() const { return color * tint; }
    bool IsCircle() const { return sprite == "circle"; }
};

}  // namespace Platform
