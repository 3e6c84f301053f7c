/*
 * Joins the two switch buttons to one SettingsData. A click flips and stores the flag there, then
 * tells the listeners, then redraws the button. Drawing picks the enabled or disabled sprite by
 * the flag and applies it to the button's image and text.
 */
#include "snippets/settings/SettingsUI.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Snippets::Settings {
namespace {

// A button's picture is the image of its first child that has one (its
// icon), or the button's own image.
Platform::Image* PictureOf(Platform::Button& button) {
    Platform::Transform& t = button.GetTransform();
    // Children come first, so a button with an icon keeps its own background image; the button's
    // image is used only when no child has one.
    for (int i = 0; i < t.ChildCount(); ++i) {
        if (auto* image =
                t.GetChild(i).GetSceneObject().GetComponentInChildren<Platform::Image>(true))
            return image;
    }
    return button.GetComponent<Platform::Image>();
}

void Show(const Sprite& sprite, Platform::Button* button) {
    if (!button) return;
    sprite.ApplyTo(PictureOf(*button), button->GetComponentInChildren<Platform::Text>(true));
}

}  // namespace

void SettingsUI::VisitFields(Platform::FieldVisitor& v) {
    v.Field("_soundEnabledSprite", _soundEnabledSprite);
    v.Field("_soundDisabledSprite", _soundDisabledSprite);
    v.Field("_hapticEnabledSprite", _hapticEnabledSprite);
    v.Field("_hapticDisabledSprite", _hapticDisabledSprite);
    v.Field("_soundButton", _soundButton);
    v.Field("_hapticButton", _hapticButton);
    v.Field("_closeButton", _closeButton);
}

void SettingsUI::OnStart() {
    // Read afresh, also replacing data that an earlier switch call created; that call stored its
    // flag, so nothing is lost.
    _data = std::make_unique<SettingsData>();
    if (_soundButton) _soundButton->ClickEvent.Subscribe(this, &SettingsUI::SwitchSound);
    if (_hapticButton) _hapticButton->ClickEvent.Subscribe(this, &SettingsUI::SwitchHaptic);
    UpdateSoundVisual();
    UpdateHapticVisual();
}

void SettingsUI::OnDestroy() {
    // The buttons may outlive the panel (a panel removed on its own).
    if (_soundButton) _soundButton->ClickEvent.Unsubscribe(this, &SettingsUI::SwitchSound);
    if (_hapticButton) _hapticButton->ClickEvent.Unsubscribe(this, &SettingsUI::SwitchHaptic);
}

bool SettingsUI::SoundState() const {
    // Without panel data, a temporary reads the preferences again on each call.
    return _data ? _data->SoundState() : SettingsData().SoundState();
}

bool SettingsUI::HapticState() const {
    return _data ? _data->HapticState() : SettingsData().HapticState();
}

void SettingsUI::SwitchSound() {
    // A switch may be called before OnStart, so the data is made on demand.
    if (!_data) _data = std::make_unique<SettingsData>();
    _data->SwitchSound();
    // The flag is already stored when listeners run: with 1 stored, a click stores 0 and raises
    // false, on which GameSounds mutes the audio.
    if (OnSoundStateChanged.Count() > 0) OnSoundStateChanged.Raise(_data->SoundState());
    UpdateSoundVisual();
}

void SettingsUI::SwitchHaptic() {
    if (!_data) _data = std::make_unique<SettingsData>();
    _data->SwitchHaptic();
    if (OnHapticStateChanged.Count() > 0) OnHapticStateChanged.Raise(_data->HapticState());
    UpdateHapticVisual();
}

void SettingsUI::UpdateSoundVisual() {
    Show(SoundState() ? _soundEnabledSprite : _soundDisabledSprite, _soundButton.Get());
}

void SettingsUI::UpdateHapticVisual() {
    Show(HapticState() ? _hapticEnabledSprite : _hapticDisabledSprite, _hapticButton.Get());
}

PLATFORM_REGISTER_COMPONENT(SettingsUI)

}  // namespace Snippets::Settings
