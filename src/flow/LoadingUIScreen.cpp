#include "flow/LoadingUIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(LoadingUIScreen)

void LoadingUIScreen::ShowMessage(const std::string& message) {
    if (Platform::Text* text = MessageText.Get()) {
        text->text = message;
        text->GetSceneObject().SetActive(true);
    }
}

void LoadingUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("MessageText", MessageText);
}

}  // namespace Arena
