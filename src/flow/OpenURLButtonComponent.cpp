/*
 * Binds clicks on the Button of its own object to opening the address held in _url.
 */
#include "flow/OpenURLButtonComponent.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Url.h"
#include "platform/ui/Button.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(OpenURLButtonComponent)

void OpenURLButtonComponent::OnStart() {
    auto* button = GetComponent<Platform::Button>();
    if (!button) {
        Platform::Log::Error("flow",
                             "[{}] OpenURLButtonComponent needs a Button on the same object",
                             GetSceneObject().Path());
        return;
    }
    // The lambda reads _url at the click, not at start, so an address changed in between is the
    // one opened.
    button->ClickEvent.Subscribe([this] { Platform::OpenUrl(_url); });
}

void OpenURLButtonComponent::VisitFields(Platform::FieldVisitor& v) {
    v.Field("_url", _url);
}

}  // namespace Arena
