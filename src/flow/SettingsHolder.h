#pragma once
// SettingsHolder: the lobby's settings panel with its haptics switch. The
// settings button is wired to EnableSettingsHolder and the haptics button
// to VibrattoEnable in the scene.
//
// The stored haptics setting is applied to the haptics service when the
// panel starts, so a player who switched haptics off does not feel them in
// the next session before touching the switch again.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Button;
class Image;
class SceneObject;
}  // namespace Platform

namespace Arena {

class PlayerData;

class SettingsHolder : public Platform::Component {
public:
    // Seconds after start before the icon is first refreshed.
    static constexpr float IconRefreshDelay = 0.03f;

    // The panel shown and hidden by EnableSettingsHolder.
    Platform::Ref<Platform::SceneObject> holder;
    Platform::Ref<Platform::Image> VibrattoIcon;
    // Sprite names of the icon for haptics on and off.
    std::string VibrattoOn = "vibration-on";
    std::string VibrattoOff = "vibration-off";
    // The scene's wiring: buttons that show or hide the panel (the settings
    // button, the panel's close button) and the haptics switch.
    std::vector<Platform::Ref<Platform::Button>> SettingsButtons;
    Platform::Ref<Platform::Button> VibrattoButton;

    // The bootstrap's player progress; none outside a game scene.
    PlayerData* playerData() const;

    // Shows the panel when hidden, hides it when shown; opening refreshes the icon.
    void EnableSettingsHolder();
    // Flips PlayerData.Vibratto, switches the haptics service to match,
    // saves the progress and refreshes the icon.
    void VibrattoEnable();
    void UpdateVibratoIcon();

    void OnStart() override;
    void VisitFields(Platform::FieldVisitor& v) override;

private:
    Platform::Routine RefreshIconSoon();
};

}  // namespace Arena
