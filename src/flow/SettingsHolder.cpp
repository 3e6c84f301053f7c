/*
 * Drives the settings panel and the haptics switch. OnStart applies the stored setting and binds
 * the buttons; a click on the switch flips the flag in the player's progress, and the haptics
 * service, the save and the icon then follow that flag.
 */
#include "flow/SettingsHolder.h"

#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(SettingsHolder)

PlayerData* SettingsHolder::playerData() const {
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    return bootstrap ? bootstrap->PlayerData() : nullptr;
}

void SettingsHolder::OnStart() {
    if (PlayerData* data = playerData()) Platform::Haptics::SetEnabled(data->Vibratto);
    for (const auto& button : SettingsButtons)
        if (button) button->ClickEvent.Subscribe([this] { EnableSettingsHolder(); });
    if (VibrattoButton) VibrattoButton->ClickEvent.Subscribe([this] { VibrattoEnable(); });
    StartRoutine(RefreshIconSoon());
}

Platform::Routine SettingsHolder::RefreshIconSoon() {
    co_await Platform::WaitForSeconds(IconRefreshDelay);
    UpdateVibratoIcon();
}

void SettingsHolder::UpdateVibratoIcon() {
    PlayerData* data = playerData();
    Platform::Image* icon = VibrattoIcon.Get();
    if (!data || !icon) return;
    icon->sprite = data->Vibratto ? VibrattoOn : VibrattoOff;
}

void SettingsHolder::EnableSettingsHolder() {
    Platform::SceneObject* panel = holder.Get();
    if (!panel) return;
    panel->SetActive(!panel->ActiveSelf());
    // Read again after the flip, so it gives the new state: a panel that was hidden is now active
    // and gets a fresh icon, while one just closed is left alone.
    if (panel->ActiveSelf()) UpdateVibratoIcon();
}

void SettingsHolder::VibrattoEnable() {
    PlayerData* data = playerData();
    if (!data) return;
    // Flipped first, because the service call, the save and the icon below all work from the new
    // value.
    data->Vibratto = !data->Vibratto;
    Platform::Haptics::SetEnabled(data->Vibratto);
    // Needs no null check: playerData() returned an object, which it does only when a bootstrap
    // instance exists.
    Vantor::Bootstrap::Instance()->SaveGame();
    UpdateVibratoIcon();
}

void SettingsHolder::VisitFields(Platform::FieldVisitor& v) {
    v.Field("holder", holder);
    v.Field("VibrattoIcon", VibrattoIcon);
    v.Field("VibrattoOn", VibrattoOn);
    v.Field("VibrattoOff", VibrattoOff);
    v.Field("SettingsButtons", SettingsButtons);
    v.Field("VibrattoButton", VibrattoButton);
}

}  // namespace Arena
