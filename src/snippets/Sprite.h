#pragma once
// Sprite: a picture of the snippets' UI. The engine's images are shapes in
// a colour, so a picture is a shape, a colour and an optional caption drawn
// over it ("On", "Off", a stone's glyph).
#include <string>

#include "platform/assets/FieldVisitor.h"

namespace Platform {
class Image;
class Text;
}  // namespace Platform

namespace Snippets {

struct Sprite {
    // Any Image.sprite name: "rect", "circle", an icon such as "sound-on".
    std::string shape = "rect";
    Platform::Color color{1.0f};
    // Shown by a Text on the image's object or its children; "" leaves it.
    std::string caption;

    void VisitFields(Platform::FieldVisitor& v) {
        v.Field("shape", shape);
        v.Field("color", color);
        v.Field("caption", caption);
    }

    // Puts the picture on `image` (shape and colour) and its caption on
    // `text`; either may be null.
    void ApplyTo(Platform::Image* image, Platform::Text* text) const;
};

}  // namespace Snippets
