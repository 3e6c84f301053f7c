#pragma once
// Audio: a small mixer for short synthesised sounds, on SDL2's audio device.
//
// Every sound played while audio is not muted is recorded (name and time),
// so tests and the headless host can check what a player would have heard.
// Only the window host opens the device (Open); without it, or when the
// machine has no audio device, sounds are recorded and nothing is heard.
// A sound's samples are synthesised on its first play and kept.
//
// Playing, muting and recording are main-thread calls; SDL's audio thread
// only reads the voices, under the device lock.
#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct Sound;

struct SoundRecord {
    std::string name;
    double time;  // seconds, from the clock set by SetClock
};

class Audio {
public:
    Audio() = delete;

    static constexpr int SampleRate = 44100;
    // Voices heard at once; a new sound beyond them replaces the oldest.
    static constexpr std::size_t MaxVoices = 16;

    // Opens the default output device. Without one the game plays silent:
    // one information line says why, and false is returned.
    static bool Open();
    static void Close();
    static bool IsOpen();

    // Starts `sound`; recorded and heard unless muted.
    static void Play(const Sound& sound);
    // While muted nothing is recorded or heard, and what was playing stops.
    static void SetMuted(bool muted);
    static bool IsMuted();

    // Voices still sounding (0 while the device is closed).
    static std::size_t PlayingCount();

    // The sounds played, oldest first; the oldest are dropped beyond
    // MaxRecords so that a long session cannot grow the list without end.
    static constexpr std::size_t MaxRecords = 1024;
    static const std::vector<SoundRecord>& Recorded();
    static void ClearRecorded();

    // Where record times come from (the host passes the game time); the
    // default counts seconds since the first sound of the process.
    static void SetClock(std::function<double()> clock);

    // Mixes `count` samples of the playing voices into `out` (what the
    // device callback does); for tests and benchmarks with the device closed.
    static void Mix(float* out, int count);
};

}  // namespace Platform
