/*
 * Puts a failure text on the loading screen, and keeps the screen from opening once another state
 * has taken over from Loading.
 */
#include "flow/LoadingUIScreen.h"

#include "framework/bootstrap/Bootstrap.h"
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

void LoadingUIScreen::Open() {
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    Vantor::GameStateProcessor* fsm = bootstrap ? bootstrap->Fsm() : nullptr;
    // Only a known state other than Loading blocks the opening; with no bootstrap, state machine
    // or current state the screen opens as usual.
    if (fsm && fsm->CurrentState() && fsm->CurrentStateKey() != Vantor::GameStateID::Loading)
        return;
    UIScreen::Open();
}

void LoadingUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("MessageText", MessageText);
}

}  // namespace Arena
