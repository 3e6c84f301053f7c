#pragma once
// Sounds described by numbers and synthesised when first played: no sample
// files. A sound is a sequence of tones; each tone sweeps from one pitch to
// another under a short attack and a decay to silence.
//
//     {"name": "pickup", "tones": [
//         {"wave": "sine", "startFrequency": 600, "endFrequency": 1200,
//          "duration": 0.08, "volume": 0.4}]}
//
// A SoundBank asset holds a set of them by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"

namespace Platform {

struct SoundTone {
    // "sine", "square", "triangle", "saw" or "noise" (noise is held for
    // 1/frequency seconds per random value, so its frequency is its colour).
    std::string wave = "sine";
    float startFrequency = 440.0f;  // Hz
    float endFrequency = 440.0f;    // Hz; the sweep is exponential
    float duration = 0.1f;          // seconds
    float volume = 0.5f;            // peak amplitude, 0 to 1
    float attack = 0.005f;          // seconds to reach the peak
    float delay = 0.0f;             // seconds of silence before the tone

    void VisitFields(FieldVisitor& v) {
        v.Field("wave", wave);
        v.Field("startFrequency", startFrequency);
        v.Field("endFrequency", endFrequency);
        v.Field("duration", duration);
        v.Field("volume", volume);
        v.Field("attack", attack);
        v.Field("delay", delay);
    }
};

struct Sound {
    std::string name;
    std::vector<SoundTone> tones;  // played one after the other

    void VisitFields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("tones", tones);
    }
    // Seconds from the start of the first tone to the end of the last.
    float Duration() const;
};

// The samples of `sound` at `sampleRate` (mono, -1 to 1). The same sound
// gives the same samples every time (the noise is seeded).
std::vector<float> Synthesize(const Sound& sound, int sampleRate);

class SoundBank : public Asset {
public:
    std::vector<Sound> sounds;

    void VisitFields(FieldVisitor& v) override { v.Field("sounds", sounds); }
    void OnLoaded() override;
    // The sound named `name`, or nullptr.
    const Sound* Find(std::string_view name) const;
};

}  // namespace Platform
