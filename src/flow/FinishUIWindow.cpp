#include "flow/FinishUIWindow.h"

#include "flow/RewardSystem.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(FinishUIWindow)

void FinishUIWindow::VisitFields(Platform::FieldVisitor& v) {
    v.Field("RewardMoneyText", RewardMoneyText);
    v.Field("ContinueButton", ContinueButton);
}

void FinishUIWindow::OnStart() {
    if (!ContinueButton) return;
    // The system is looked up at the click: the window needs no wiring of
    // its own in the scene beyond its button.
    ContinueButton->ClickEvent.Subscribe(this, [] {
        if (auto* bootstrap = Vantor::Bootstrap::Instance())
            if (auto* reward = bootstrap->TryGetSystem<RewardSystem>()) reward->GoToLobbyState();
    });
}

}  // namespace Arena
