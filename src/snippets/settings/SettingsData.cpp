/*
 * Holds the two flags in memory and moves them to and from the preferences: the constructor reads
 * both, and each switch flips its own flag and saves only that one.
 */
#include "snippets/settings/SettingsData.h"

#include "platform/services/Preferences.h"

namespace Snippets::Settings {
namespace {

bool ReadFlag(std::string_view key) {
    return Platform::Preferences::GetInt(key, 1) == 1;
}

}  // namespace

SettingsData::SettingsData() : soundState(ReadFlag(_soundKey)), hapticState(ReadFlag(_hapticKey)) {}

void SettingsData::SwitchSound() {
    soundState = !soundState;
    SaveSound();
}

void SettingsData::SwitchHaptic() {
    hapticState = !hapticState;
    SaveHaptic();
}

void SettingsData::SaveSound() const {
    Platform::Preferences::SetInt(_soundKey, soundState ? 1 : 0);
}

void SettingsData::SaveHaptic() const {
    Platform::Preferences::SetInt(_hapticKey, hapticState ? 1 : 0);
}

// Reads the preference directly, so a value set in memory but not yet saved does not show here.
bool SettingsData::StoredSoundState() {
    return ReadFlag(_soundKey);
}

}  // namespace Snippets::Settings
