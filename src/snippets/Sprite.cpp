/*
 * Copies a picture's shape and colour to an image; an empty caption keeps the text already shown.
 */
#include "snippets/Sprite.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Snippets {

void Sprite::ApplyTo(Platform::Image* image, Platform::Text* text) const {
    if (image) {
        image->sprite = shape;
        image->color = color;
    }
    if (text && !caption.empty()) text->text = caption;
}

}  // namespace Snippets
