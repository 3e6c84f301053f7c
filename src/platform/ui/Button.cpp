/*
 * Press raises ClickEvent only while input is accepted; LateUpdate overwrites the image's tint, so
 * one set elsewhere does not last, and disabled wins over held.
 */
#include "platform/ui/Button.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

namespace Platform {

bool Button::Press() {
    if (!CanReceiveInput()) return false;
    ClickEvent.Raise();
    return true;
}

void Button::LateUpdate() {
    if (auto* image = GetComponent<Image>())
        image->tint = !interactable ? disabledTint : held ? pressedTint : Color(1.0f);
}

PLATFORM_REGISTER_COMPONENT(Button)

}  // namespace Platform
