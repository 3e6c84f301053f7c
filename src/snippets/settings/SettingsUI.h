#pragma once
// SettingsUI: the settings panel, two switches (sound and haptics) and a
// close button.
//
// Pressing a switch flips its flag, stores it at once and announces the new
// value through OnSoundStateChanged / OnHapticStateChanged; the button's
// picture shows the current state. The panel attaches nothing to its close
// button: whoever shows the panel does (see SettingsPanelOpener).
#include <memory>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/services/Event.h"
#include "snippets/Sprite.h"
#include "snippets/settings/SettingsData.h"

namespace Platform {
class Button;
}

namespace Snippets::Settings {

class SettingsUI : public Platform::Component {
public:
    Sprite _soundEnabledSprite;
    Sprite _soundDisabledSprite;
    Sprite _hapticEnabledSprite;
    Sprite _hapticDisabledSprite;
    Platform::Ref<Platform::Button> _soundButton;
    Platform::Ref<Platform::Button> _hapticButton;
    Platform::Ref<Platform::Button> _closeButton;

    // The new state after every switch.
    Platform::Event<bool> OnSoundStateChanged;
    Platform::Event<bool> OnHapticStateChanged;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;
    void OnDestroy() override;

    // The current flags (the stored ones before the panel has started).
    bool SoundState() const;
    bool HapticState() const;
    Platform::Button* CloseButton() const { return _closeButton.Get(); }

    // Button actions.
    void SwitchSound();
    void SwitchHaptic();
    void UpdateSoundVisual();
    void UpdateHapticVisual();

private:
    std::unique_ptr<SettingsData> _data;
};

}  // namespace Snippets::Settings
