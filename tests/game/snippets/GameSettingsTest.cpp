// The settings panel and the sounds in the game scene itself: the lobby's
// settings button opens the panel, its sound switch silences the game, its
// close button closes it; the countdown ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/flow/FlowFixture.h"
#include "platform/audio/Audio.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Image.h"

namespace Snippets::Settings {
namespace {

using Platform::Audio;

// Plays the settings panel and the countdown through whole game runs, using taps on scene paths
// and reading the results from the scene, the stored preferences and the audio record. A run is
// built with a returning player's data, then started, then tapped or advanced by frames. Mute
// state and recorded sounds are static, so the fixture resets them around each test.
constexpr const char* Panel = "UI/Lobby Screen/Content/Settings Panel";
constexpr const char* SoundIcon = "UI/Lobby Screen/Content/Settings Panel/Window/Sound Button/Icon";

// With both flags set the run starts in the menu, where the lobby's buttons can be tapped.
void ReturningPlayer(Arena::PlayerData& p) {
    p.FirstLaunchInGameForSDK = true;
    p.TutorialCompleted = true;
}

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::SetMuted(false);
        Audio::ClearRecorded();
    }
    void TearDown() override {
        Audio::SetMuted(false);
        Audio::ClearRecorded();
    }
    // Counts exact name matches, so a sound played more than once is counted each time.
    static int Heard(std::string_view name) {
        return static_cast<int>(std::count_if(Audio::Recorded().begin(), Audio::Recorded().end(),
                                              [&](const auto& r) { return r.name == name; }));
    }
};

TEST_F(GameSettingsTest, TheLobbysSettingsButtonOpensThePanelWhoseSoundSwitchSilencesTheGame) {
    FlowTest::GameRun run(ReturningPlayer);
    run.Start();
    ASSERT_EQ(run.State(), Vantor::GameStateID::Menu);
    // Checked before the tap, so that the panel is known to be opened by the button and not open
    // from the start.
    EXPECT_FALSE(run.Object(Panel).ActiveInHierarchy());

    run.Tap("UI/Lobby Screen/Content/Settings Button");
    ASSERT_TRUE(run.Object(Panel).ActiveInHierarchy());
    EXPECT_EQ(run.Object(SoundIcon).GetComponent<Platform::Image>()->sprite, "sound-on");

    run.Tap("UI/Lobby Screen/Content/Settings Panel/Window/Sound Button");
    // The default of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(Platform::Preferences::GetInt("game.sound.state", -1), 0);
    EXPECT_TRUE(Audio::IsMuted());
    EXPECT_EQ(run.Object(SoundIcon).GetComponent<Platform::Image>()->sprite, "sound-off");

    run.Tap("UI/Lobby Screen/Content/Settings Panel/Window/Close Button");
    EXPECT_FALSE(run.Object(Panel).ActiveInHierarchy());
    EXPECT_TRUE(run.log.Errors().empty());
}

TEST_F(GameSettingsTest, TheCountdownTicksThreeTimesAndSoundsTheStart) {
    FlowTest::GameRun run(ReturningPlayer);
    run.Start();
    run.Tap("UI/Lobby Screen/Content/Play Button");
    // The sounds are counted once the state has become Game, when the countdown is over.
    ASSERT_TRUE(run.FrameUntil([&] { return run.State() == Vantor::GameStateID::Game; }));
    EXPECT_EQ(Heard("tick"), 3);
    EXPECT_EQ(Heard("go"), 1);
}

TEST_F(GameSettingsTest, AStoredOffKeepsTheWholeGameSilent) {
    FlowTest::GameRun run(ReturningPlayer);
    // Stored after the run is built and before it starts, so that the start already finds the
    // flag.
    Platform::Preferences::SetInt("game.sound.state", 0);
    run.Start();
    run.Tap("UI/Lobby Screen/Content/Play Button");
    ASSERT_TRUE(run.FrameUntil([&] { return run.State() == Vantor::GameStateID::Game; }));
    // Goes on for 300 frames of play, so the silence covers more than the countdown.
    run.Frame(300);
    EXPECT_TRUE(Audio::Recorded().empty());
}

}  // namespace
}  // namespace Snippets::Settings
