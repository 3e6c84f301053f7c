#pragma once
// Haptic feedback for the whole process: short impact pulses the game plays
// on hits and conversions.
//
// Every pulse played while haptics are on is recorded (kind and time), so
// tests and the headless host can check what a player would have felt. When
// SDL's game-controller subsystem is initialised by the host and a
// controller is plugged in, the pulse also rumbles it; nothing here
// initialises SDL, so the headless host and tests stay free of devices.
// Main thread only.
#include <functional>
#include <vector>

namespace Platform {

enum class HapticPulse {
    LightImpact,  // a short, crisp tap (the player's own character was hit)
    SoftImpact,   // a longer, duller bump (any other conversion)
};

struct HapticRecord {
    HapticPulse kind;
    double time;  // seconds, from the clock set by SetClock
};

class Haptics {
public:
    Haptics() = delete;

    // The global switch; on at start. While off, pulses are neither felt
    // nor recorded.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    static void LightImpact();
    static void SoftImpact();
    static void Play(HapticPulse kind);

    // The pulses played, oldest first; the oldest are dropped beyond
    // MaxRecords so that a long session cannot grow the list without end.
    static constexpr std::size_t MaxRecords = 1024;
    static const std::vector<HapticRecord>& Recorded();
    static void ClearRecorded();

    // Where record times come from (the host passes the game time); the
    // default counts seconds since the first pulse of the process.
    static void SetClock(std::function<double()> clock);
};

}  // namespace Platform
