/*
 * Plays synthesised sounds by mixing a list of voices into SDL's audio callback. Play records the
 * sound, fetches its samples from a cache or synthesises them, and appends a voice; the callback
 * then adds up the voices and drops those that have ended. All of it shares one State, whose voice
 * list is touched by both threads and so changes only under the device lock while the device is
 * open. Records, cache and clock are not locked.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "platform/audio/Sound.h"
#include "platform/core/Log.h"

namespace Platform {
namespace {

using Samples = std::shared_ptr<const std::vector<float>>;

// One sound in progress: position is the next sample to mix. The shared pointer lets several
// voices play the same samples from different places.
struct Voice {
    Samples samples;
    std::size_t position = 0;
};

struct State {
    SDL_AudioDeviceID device = 0;
    // Set only when Open itself started SDL's audio subsystem, so that Close does not shut down
    // one started elsewhere.
    bool initialisedAudio = false;
    bool muted = false;
    // Read by the audio thread under the device lock.
    std::vector<Voice> voices;
    // Synthesised samples by sound text, so that equal sounds share them and
    // a sound edited at run time is synthesised anew.
    std::map<std::string, Samples> cache;
    std::vector<SoundRecord> records;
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

// Holds the device lock for a scope (nothing to lock while it is closed).
class DeviceLock {
public:
    DeviceLock() : device(GetState().device) {
        if (device) SDL_LockAudioDevice(device);
    }
    ~DeviceLock() {
        if (device) SDL_UnlockAudioDevice(device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device;
};

// The key holds every tone field as well as the name, so changing any number leads to a new cache
// entry.
std::string CacheKey(const Sound& sound) {
    std::string key = sound.name;
    for (const SoundTone& t : sound.tones) {
        key += fmt::format("|{} {} {} {} {} {} {}", t.wave, t.startFrequency, t.endFrequency,
                           t.duration, t.volume, t.attack, t.delay);
    }
    return key;
}

Samples SamplesOf(const Sound& sound) {
    State& s = GetState();
    std::string key = CacheKey(sound);
    auto found = s.cache.find(key);
    if (found != s.cache.end()) return found->second;
    auto samples = std::make_shared<const std::vector<float>>(Synthesize(sound, Audio::SampleRate));
    s.cache.emplace(std::move(key), samples);
    return samples;
}

// Takes from each voice what it still has, up to count. With count 512, a voice of 700 samples
// gives 512, then 188, and is then removed. Two voices at 0.8 sum to 1.6, which tanh brings to
// about 0.92.
void MixVoices(std::vector<Voice>& voices, float* out, int count) {
    std::fill(out, out + count, 0.0f);
    for (Voice& voice : voices) {
        const std::vector<float>& samples = *voice.samples;
        const std::size_t n =
            std::min(static_cast<std::size_t>(count), samples.size() - voice.position);
        for (std::size_t i = 0; i < n; ++i) out[i] += samples[voice.position + i];
        voice.position += n;
    }
    // Several loud voices at once are squeezed smoothly instead of clipped.
    for (int i = 0; i < count; ++i) out[i] = std::tanh(out[i]);
    // Removal keeps the remaining voices in order, oldest first, which Play relies on. The cache
    // still holds the samples, so dropping a voice here does not free them on the audio thread.
    std::erase_if(voices, [](const Voice& v) { return v.position >= v.samples->size(); });
}

// SDL gives the length in bytes and holds the device lock during the call, so none is taken here.
void Callback(void*, Uint8* stream, int length) {
    MixVoices(GetState().voices, reinterpret_cast<float*>(stream),
              length / static_cast<int>(sizeof(float)));
}

}  // namespace

bool Audio::Open() {
    State& s = GetState();
    if (s.device) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info("audio", "no audio ({}); the game plays without sound", SDL_GetError());
            return false;
        }
        s.initialisedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: a throw is heard with the throw
    want.callback = Callback;
    SDL_AudioSpec have{};
    // The 0 allows no changes to the wanted format: SDL converts for the hardware if need be, and
    // the callback can count on mono floats at SampleRate.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        Log::Info("audio", "no audio device ({}); the game plays without sound", SDL_GetError());
        if (s.initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.initialisedAudio = false;
        return false;
    }
    // SDL opens a device paused; the callback does not run until this call.
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

void Audio::Close() {
    State& s = GetState();
    if (s.device) {
        // Once this returns the callback no longer runs, so the voices can be cleared without a
        // lock.
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    s.voices.clear();
    if (s.initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.initialisedAudio = false;
}

bool Audio::IsOpen() {
    return GetState().device != 0;
}

void Audio::Play(const Sound& sound) {
    State& s = GetState();
    if (s.muted) return;
    // The whole window of records at once: growing it a play at a time
    // would allocate mid-battle.
    if (s.records.capacity() < MaxRecords) s.records.reserve(MaxRecords);
    if (s.records.size() >= MaxRecords) s.records.erase(s.records.begin());
    s.records.push_back({sound.name, Now()});
    if (!s.device) return;
    // Fetched before the lock is taken, so that synthesising a sound on its first play does not
    // hold up the audio thread.
    Samples samples = SamplesOf(sound);
    DeviceLock lock;
    if (s.voices.size() >= MaxVoices) s.voices.erase(s.voices.begin());
    s.voices.push_back({std::move(samples), 0});
}

void Audio::SetMuted(bool muted) {
    State& s = GetState();
    s.muted = muted;
    if (muted) {
        DeviceLock lock;
        s.voices.clear();
    }
}

bool Audio::IsMuted() {
    return GetState().muted;
}

std::size_t Audio::PlayingCount() {
    DeviceLock lock;
    return GetState().voices.size();
}

// Refers to the live list, which later plays change; copy it to keep a snapshot.
const std::vector<SoundRecord>& Audio::Recorded() {
    return GetState().records;
}

void Audio::ClearRecorded() {
    GetState().records.clear();
}

void Audio::SetClock(std::function<double()> clock) {
    GetState().clock = std::move(clock);
}

void Audio::Mix(float* out, int count) {
    DeviceLock lock;
    MixVoices(GetState().voices, out, count);
}

}  // namespace Platform
