/*
 * Turns clicks on two buttons into showing and hiding the panel's scene object, with the
 * subscriptions made in OnStart and taken back in OnDestroy.
 */
#include "snippets/settings/SettingsPanelOpener.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "snippets/settings/SettingsUI.h"

namespace Snippets::Settings {

void SettingsPanelOpener::OnStart() {
    if (!panel) {
        Platform::Log::Error("settings",
                             "[{}] SettingsPanelOpener.panel: no settings panel set; "
                             "the settings button does nothing",
                             GetSceneObject().Path());
        // Leaving here means neither button is subscribed and closeButton stays unset.
        return;
    }
    if (openButton) openButton->ClickEvent.Subscribe(this, &SettingsPanelOpener::Open);
    // Kept in a member so that OnDestroy can unsubscribe without asking the panel, which may be
    // gone by then.
    closeButton = panel->CloseButton();
    if (closeButton) closeButton->ClickEvent.Subscribe(this, &SettingsPanelOpener::Close);
}

void SettingsPanelOpener::OnDestroy() {
    if (openButton) openButton->ClickEvent.Unsubscribe(this, &SettingsPanelOpener::Open);
    if (closeButton) closeButton->ClickEvent.Unsubscribe(this, &SettingsPanelOpener::Close);
}

void SettingsPanelOpener::Open() {
    if (panel) panel->GetSceneObject().SetActive(true);
}

void SettingsPanelOpener::Close() {
    if (panel) panel->GetSceneObject().SetActive(false);
}

bool SettingsPanelOpener::IsOpen() const {
    // A missing panel counts as closed.
    return panel && panel->GetSceneObject().ActiveInHierarchy();
}

PLATFORM_REGISTER_COMPONENT(SettingsPanelOpener)

}  // namespace Snippets::Settings
