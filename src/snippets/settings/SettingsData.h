#pragma once
// SettingsData: the settings panel's two stored switches, sound and haptics.
//
// Each flag is an integer preference, 1 for on and 0 for off. A missing key
// reads as on, so a new player starts with both on; any stored value other
// than 1 reads as off. Nothing is written until a flag is saved.
#include <string_view>

namespace Snippets::Settings {

class SettingsData {
public:
    static constexpr std::string_view _soundKey = "game.sound.state";
    static constexpr std::string_view _hapticKey = "game.haptic.state";

    // Reads both flags from the preference store.
    SettingsData();

    bool SoundState() const { return soundState; }
    bool HapticState() const { return hapticState; }
    // In memory only; SaveSound / SaveHaptic store them.
    void SoundState(bool on) { soundState = on; }
    void HapticState(bool on) { hapticState = on; }

    // Flip one flag and store it.
    void SwitchSound();
    void SwitchHaptic();
    // Store one flag (1 or 0) under its key.
    void SaveSound() const;
    void SaveHaptic() const;

    // The stored sound flag, read without building a panel's data.
    static bool StoredSoundState();

private:
    bool soundState = true;
    bool hapticState = true;
};

}  // namespace Snippets::Settings
