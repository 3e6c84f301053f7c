/*
 * Turns a sound's list of tones into one buffer of mono samples. Synthesize walks the tones in
 * order, skipping each delay and letting AddTone write the swept, shaped wave at the current
 * offset. No state outlives a call, so equal input gives equal output, noise included. The bank
 * checks wave names once after loading, while synthesis quietly falls back to a sine.
 */
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"

namespace Platform {
namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

Wave WaveOf(std::string_view name) {
    if (name == "square") return Wave::Square;
    if (name == "triangle") return Wave::Triangle;
    if (name == "saw") return Wave::Saw;
    if (name == "noise") return Wave::Noise;
    return Wave::Sine;
}

bool KnownWave(std::string_view name) {
    return name == "sine" || name == "square" || name == "triangle" || name == "saw" ||
           name == "noise";
}

// A small fixed generator: the noise of a sound is part of its description.
class Noise {
public:
    // Steps the state with wrapping 32-bit arithmetic and uses its top 24 bits: 0 to 16777215
    // divided by 8388608 is 0 to just under 2, so the result runs from -1 to just under 1.
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state = 0x2545F491u;
};

// One cycle of `wave` at phase 0..1.
float Shape(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
        case Wave::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5, then falls back, crossing zero at 0.25 and
            // 0.75.
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::Saw:
            return static_cast<float>(2.0 * phase - 1.0);
        case Wave::Noise:
            break;
    }
    return 0.0f;
}

// Adds the tone to out from start on; the caller must have made room for all its samples.
void AddTone(const SoundTone& tone, int sampleRate, std::size_t start, std::vector<float>& out) {
    const Wave wave = WaveOf(tone.wave);
    const auto count = static_cast<std::size_t>(std::max(0.0f, tone.duration) * sampleRate);
    // At least 1 Hz at both ends, since the sweep divides by f0 and takes a power of the ratio.
    const double f0 = std::max(1.0f, tone.startFrequency);
    const double f1 = std::max(1.0f, tone.endFrequency);
    const double attack = std::max(1.0 / sampleRate, static_cast<double>(tone.attack));
    const float volume = std::clamp(tone.volume, 0.0f, 1.0f);
    Noise noise;
    float held = noise.Next();
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double along =
            count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        // Equal steps in time are equal pitch ratios: from 600 to 1200 Hz the midpoint is about
        // 849 Hz, not 900.
        const double frequency = f0 * std::pow(f1 / f0, along);
        // Rise over the attack, then fall as a square curve to exactly zero,
        // so that no tone ends in a click.
        const double rise = std::min(1.0, t / attack);
        const double fall = (1.0 - along) * (1.0 - along);
        float value;
        if (wave == Wave::Noise) {
            value = held;
        } else {
            value = Shape(wave, phase);
        }
        out[start + i] += volume * static_cast<float>(rise * fall) * value;
        // Phase is summed step by step rather than computed from t, so the wave stays continuous
        // while the frequency changes.
        phase += frequency / sampleRate;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            // A new random value once per cycle: at 441 Hz and 44100 samples a second, each is
            // held for about 100 samples.
            if (wave == Wave::Noise) held = noise.Next();
        }
    }
}

}  // namespace

float Sound::Duration() const {
    float total = 0.0f;
    for (const SoundTone& tone : tones)
        total += std::max(0.0f, tone.delay) + std::max(0.0f, tone.duration);
    return total;
}

std::vector<float> Synthesize(const Sound& sound, int sampleRate) {
    std::vector<float> out(static_cast<std::size_t>(sound.Duration() * sampleRate) + 1, 0.0f);
    std::size_t at = 0;
    for (const SoundTone& tone : sound.tones) {
        at += static_cast<std::size_t>(std::max(0.0f, tone.delay) * sampleRate);
        const auto count = static_cast<std::size_t>(std::max(0.0f, tone.duration) * sampleRate);
        // The buffer was sized from the summed duration, while offsets are rounded down tone by
        // tone in floats; this covers any difference.
        if (at + count > out.size()) out.resize(at + count, 0.0f);
        AddTone(tone, sampleRate, at, out);
        at += count;
    }
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
    return out;
}

void SoundBank::OnLoaded() {
    for (const Sound& sound : sounds) {
        for (std::size_t i = 0; i < sound.tones.size(); ++i) {
            if (!KnownWave(sound.tones[i].wave))
                Log::Error("audio",
                           "[{}] sound \"{}\" tones[{}].wave: unknown wave \"{}\" (use sine, "
                           "square, triangle, saw or noise); played as a sine",
                           Path(), sound.name, i, sound.tones[i].wave);
        }
    }
}

// With duplicate names the first wins. The pointer leads into sounds, so it is valid only until
// that vector changes.
const Sound* SoundBank::Find(std::string_view name) const {
    for (const Sound& sound : sounds)
        if (sound.name == name) return &sound;
    return nullptr;
}

PLATFORM_REGISTER_ASSET(SoundBank)

}  // namespace Platform
