// The mixer: synthesised sounds, what is recorded, muting, and a machine
// without an audio device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "support/TestSupport.h"

namespace Platform {
namespace {

constexpr int Rate = Audio::SampleRate;

// Builds a sound of one tone. The name "t" is what the recording test later compares against, and
// fields not set here, such as the delay, keep their SoundTone defaults.
Sound Tone(const char* wave, float f0, float f1, float duration, float volume = 0.5f) {
    SoundTone tone;
    tone.wave = wave;
    tone.startFrequency = f0;
    tone.endFrequency = f1;
    tone.duration = duration;
    tone.volume = volume;
    return Sound{"t", {tone}};
}

// Counts the sign changes between neighbouring samples in the half-open range [from, to). Starting
// at from + 1 keeps both samples of a pair inside the range. Zero counts as positive, so 0.3, 0,
// -0.2 gives one change and not two. A range of fewer than two samples gives 0.
int SignChanges(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int changes = 0;
    for (std::size_t i = from + 1; i < to; ++i) changes += (s[i - 1] < 0) != (s[i] < 0);
    return changes;
}

TEST(AudioTest, SynthesisedTonesHaveTheirLengthPitchAndLoudnessAndEndSilently) {
    for (const char* wave : {"sine", "square", "triangle", "saw", "noise"}) {
        const std::vector<float> s = Synthesize(Tone(wave, 440, 440, 0.2f, 0.4f), Rate);
        // Two samples of slack, because 0.2f is not exactly 0.2 and the length has to be a whole
        // number.
        EXPECT_NEAR(static_cast<double>(s.size()), 0.2 * Rate, 2) << wave;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, 0.4f + 1e-5f) << wave;
        // The lower bound shows that the volume sets the loudness and is not just a ceiling. It is
        // half the volume because noise need not come near its peak.
        EXPECT_GT(peak, 0.2f) << wave;
        EXPECT_LT(std::abs(s.front()), 0.05f) << wave << ": no click at the start";
        EXPECT_LT(std::abs(s[s.size() - 2]), 0.01f) << wave << ": no click at the end";
        // Sample for sample equality, so even the noise has to come from a sequence that starts
        // the same way on each call.
        EXPECT_EQ(s, Synthesize(Tone(wave, 440, 440, 0.2f, 0.4f), Rate)) << wave << ": repeatable";
    }
    // 440 Hz crosses zero about 880 times a second; a sweep up crosses more
    // often at its end than at its start.
    const std::vector<float> a = Synthesize(Tone("sine", 440, 440, 1.0f), Rate);
    // One second of 440 cycles with two crossings each gives 880. The slack of 4 covers the two
    // ends of the buffer.
    EXPECT_NEAR(SignChanges(a, 0, a.size()), 880, 4);
    const std::vector<float> up = Synthesize(Tone("sine", 200, 1600, 1.0f), Rate);
    // A straight-line sweep from 200 to 1600 averages 375 Hz in its first quarter and 1425 Hz in
    // its last, a ratio of 3.8, which leaves room above the 3 asked for.
    EXPECT_GT(SignChanges(up, up.size() * 3 / 4, up.size()), 3 * SignChanges(up, 0, up.size() / 4));
}

TEST(AudioTest, TonesFollowEachOtherAfterTheirDelays) {
    Sound jingle{"win", {}};
    for (float f : {500.0f, 1000.0f}) {
        SoundTone tone;
        tone.startFrequency = tone.endFrequency = f;
        tone.duration = 0.1f;
        tone.delay = 0.05f;
        jingle.tones.push_back(tone);
    }
    // Each tone takes 0.05 of delay and 0.1 of sound, so two take 0.3. The first sounds from 0.05
    // to 0.15 and the second from 0.2 to 0.3.
    EXPECT_FLOAT_EQ(jingle.Duration(), 0.3f);
    const std::vector<float> s = Synthesize(jingle, Rate);
    auto loudest = [&](double from, double to) {
        float peak = 0;
        for (auto i = static_cast<std::size_t>(from * Rate);
             i < static_cast<std::size_t>(to * Rate); ++i)
            peak = std::max(peak, std::abs(s[i]));
        return peak;
    };
    EXPECT_EQ(loudest(0.0, 0.05), 0.0f);
    EXPECT_GT(loudest(0.05, 0.15), 0.2f);
    // The window opens a millisecond after the first tone's end at 0.15, so a last sample shifted
    // by rounding cannot break the test for exact silence.
    EXPECT_EQ(loudest(0.151, 0.2), 0.0f);
    EXPECT_GT(loudest(0.2, 0.3), 0.2f);
}

// Audio is reached through static functions, so muting, records and clock outlive a test. They are
// put back both before and after each one.
class AudioPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::SetMuted(false);
        Audio::ClearRecorded();
        // The clock reads the fixture's field at the moment it is called, so a test moves time on
        // by assigning to now.
        Audio::SetClock([this] { return now; });
    }
    void TearDown() override {
        Audio::SetMuted(false);
        Audio::ClearRecorded();
        // The clock lambda holds this fixture's address and must be gone before the fixture is
        // destroyed.
        Audio::SetClock({});
    }
    double now = 0;
};

TEST_F(AudioPlayTest, WithoutADeviceSoundsAreRecordedAndMutingSilencesThem) {
    ASSERT_FALSE(Audio::IsOpen());
    const Sound hit = Tone("sine", 100, 50, 0.1f);
    now = 1.5;
    Audio::Play(hit);
    // Three sounds are played and two recorded: the one played while muted leaves no entry, and
    // unmuting does not bring it back.
    Audio::SetMuted(true);
    Audio::Play(hit);
    Audio::SetMuted(false);
    now = 2.0;
    Audio::Play(Tone("noise", 900, 900, 0.1f));
    ASSERT_EQ(Audio::Recorded().size(), 2u);
    EXPECT_EQ(Audio::Recorded()[0].name, "t");
    EXPECT_EQ(Audio::Recorded()[0].time, 1.5);
    EXPECT_EQ(Audio::Recorded()[1].time, 2.0);
    EXPECT_EQ(Audio::PlayingCount(), 0u);
}

TEST_F(AudioPlayTest, TheRecordKeepsTheNewestSounds) {
    // The times run from 0 to MaxRecords + 4. The five oldest, 0 to 4, have to make way, which
    // leaves 5 at the front.
    for (std::size_t i = 0; i < Audio::MaxRecords + 5; ++i) {
        now = static_cast<double>(i);
        Audio::Play(Tone("sine", 440, 440, 0.01f));
    }
    ASSERT_EQ(Audio::Recorded().size(), Audio::MaxRecords);
    EXPECT_EQ(Audio::Recorded().front().time, 5.0);
}

TEST_F(AudioPlayTest, NoAudioDeviceLeavesTheGameSilentWithOneInformationLine) {
    // A driver that does not exist stands in for a machine without sound.
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // A copy is needed because setenv may invalidate the text that getenv returned. Afterwards the
    // pointer only tells a variable that was unset from one that was empty.
    std::string kept = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestSupport::LogCapture log;
    EXPECT_FALSE(Audio::Open());
    Audio::Play(Tone("sine", 440, 440, 0.05f));
    Audio::Close();
    // The environment is restored before the first ASSERT, which could leave the test early and
    // pass the made-up driver on to later tests.
    if (previous) {
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("without sound"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(Audio::Recorded().size(), 1u) << "still recorded";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing left initialised";
}

TEST(SoundBankTest, SoundsAreFoundByNameAndAnUnknownWaveIsReported) {
    // Destruction runs in reverse order, so the assets root object goes before the directory it
    // points at.
    TestSupport::TempDir dir;
    TestSupport::ScopedAssetsRoot root(dir.Path());
    // The second wave is misspelt on purpose. It must not fail the load of the whole bank, only
    // cause one error that quotes the bad word.
    dir.Write("Sounds/Bank.json", R"({"type": "SoundBank", "sounds": [
        {"name": "tick", "tones": [{"wave": "square", "duration": 0.05}]},
        {"name": "odd", "tones": [{"wave": "sqaure"}]}]})");
    TestSupport::LogCapture log;
    SoundBank* bank = Resources::Load<SoundBank>("Sounds/Bank");
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(bank->Find("tick"), nullptr);
    EXPECT_EQ(bank->Find("tick")->tones[0].wave, "square");
    EXPECT_EQ(bank->Find("none"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("sqaure"), std::string::npos) << log.Errors()[0];
}

}  // namespace
}  // namespace Platform
