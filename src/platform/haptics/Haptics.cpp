#include "platform/haptics/Haptics.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>

namespace Platform {
namespace {

struct Rumble {
    std::uint16_t lowFrequency;
    std::uint16_t highFrequency;
    std::uint32_t milliseconds;
};

// The light pulse leans on the fast motor for a crisp tap; the soft one on
// the slow motor, a little longer.
Rumble RumbleOf(HapticPulse kind) {
    switch (kind) {
        case HapticPulse::LightImpact:
            return {0x2000, 0x9000, 25};
        case HapticPulse::SoftImpact:
            return {0x7000, 0x1800, 45};
    }
    return {0, 0, 0};
}

struct State {
    // The whole window of records from the start: the first pulse is often
    // played mid-battle.
    State() { records.reserve(Haptics::MaxRecords); }
    bool enabled = true;
    std::vector<HapticRecord> records;
    std::function<double()> clock;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
};

State& GetState() {
    static State state;
    return state;
}

double Now() {
    State& s = GetState();
    if (s.clock) return s.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.epoch).count();
}

void RumbleControllers(const Rumble& rumble) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        // Opened once and kept open: SDL closes controllers when the host
        // quits its subsystem, and reopening per pulse would cost a device
        // round trip every hit.
        if (!controller) controller = SDL_GameControllerOpen(i);
        if (controller)
            SDL_GameControllerRumble(controller, rumble.lowFrequency, rumble.highFrequency,
                                     rumble.milliseconds);
    }
}

}  // namespace

void Haptics::SetEnabled(bool enabled) {
    GetState().enabled = enabled;
}
bool Haptics::IsEnabled() {
    return GetState().enabled;
}

void Haptics::LightImpact() {
    Play(HapticPulse::LightImpact);
}
void Haptics::SoftImpact() {
    Play(HapticPulse::SoftImpact);
}

void Haptics::Play(HapticPulse kind) {
    State& s = GetState();
    if (!s.enabled) return;
    // The whole window of records at once: growing it a play at a time
    // would allocate mid-battle.
    if (s.records.capacity() < MaxRecords) s.records.reserve(MaxRecords);
    if (s.records.size() >= MaxRecords) s.records.erase(s.records.begin());
    s.records.push_back({kind, Now()});
    RumbleControllers(RumbleOf(kind));
}

const std::vector<HapticRecord>& Haptics::Recorded() {
    return GetState().records;
}
void Haptics::ClearRecorded() {
    GetState().records.clear();
}
void Haptics::SetClock(std::function<double()> clock) {
    GetState().clock = std::move(clock);
}

}  // namespace Platform
