#pragma once
// A filled shape of the UI in a colour times a tint, drawn over its
// RectTransform: a rectangle (corners optionally rounded), an ellipse, or one
// of the built-in vector icons (see Sprites()), fitted into the rectangle's
// largest centred square.
//
// With catchesClicks set the image takes the pointer like a button that does
// nothing: a press on it never reaches a widget beneath (a panel over the
// lobby's Play button, a result screen over the battle's joystick).
#include <span>
#include <string_view>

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
    bool catchesClicks = false;

    void VisitFields(FieldVisitor& v) override {
        v.Field("sprite", sprite);
        v.Field("color", color);
        v.Field("tint", tint);
        v.Field("cornerRadius", cornerRadius);
        v.Field("catchesClicks", catchesClicks);
    }
    void CheckFields(std::vector<FieldProblem>& problems) const override;
    void OnCreate() override;

    Color DrawColor() const { return color * tint; }
    bool IsCircle() const { return sprite == "circle"; }
    // Every sprite name an Image understands ("" is the rectangle).
    static std::span<const std::string_view> Sprites();
};

}  // namespace Platform
