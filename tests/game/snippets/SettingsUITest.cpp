// The settings panel: stored switches, notifications, pictures, and the
// game's sounds following the sound switch.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Scene.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "snippets/settings/SettingsData.h"
#include "snippets/settings/SettingsPanelOpener.h"
#include "snippets/settings/SettingsUI.h"
#include "support/TestSupport.h"

namespace Snippets::Settings {
namespace {

using Platform::Preferences;

// Drives a settings panel through its buttons and compares what it stored, what it announced and
// which picture it shows. SetUp empties the store and builds the panel in code, but leaves the
// first scene.Frame to the test, so that a test can store values or hide the panel before it
// starts. Two vectors collect the announcements in the order they come. The store is global, so it
// is cleared before and after a test.
constexpr float Frame60 = 1.0f / 60.0f;
// Plain colours stand in for the sprites: Picture reads the button's Image colour and so tells
// which sprite the panel has put there, with no image files needed.
const Platform::Color On{0, 1, 0, 1};
const Platform::Color Off{1, 0, 0, 1};

class SettingsUITest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Open({});
        Preferences::DeleteAll();
        panelObject = &scene.CreateObject("Settings");
        sound = AddButton("Sound");
        haptic = AddButton("Haptic");
        close = AddButton("Close");
        // The fields are filled after the component is added. That is early enough because the
        // panel starts in the first frame, which SetUp does not run.
        panel = &panelObject->AddComponent<SettingsUI>();
        panel->_soundEnabledSprite.color = On;
        panel->_soundDisabledSprite.color = Off;
        panel->_hapticEnabledSprite.color = On;
        panel->_hapticDisabledSprite.color = Off;
        panel->_soundButton = sound;
        panel->_hapticButton = haptic;
        panel->_closeButton = close;
        // Subscribed before the first frame, so an announcement made while starting would land in
        // the vectors too and upset the exact comparisons in the tests.
        panel->OnSoundStateChanged.Subscribe([this](bool on) { soundEvents.push_back(on); });
        panel->OnHapticStateChanged.Subscribe([this](bool on) { hapticEvents.push_back(on); });
    }
    void TearDown() override { Preferences::DeleteAll(); }

    Platform::Button* AddButton(const char* name) {
        // A button is a child of the panel, so hiding the panel hides it too. The Image goes on
        // the same object because Picture looks for it there.
        Platform::SceneObject& o = scene.CreateObject(name, &panelObject->GetTransform());
        o.AddComponent<Platform::Image>();
        return &o.AddComponent<Platform::Button>();
    }
    static Platform::Color Picture(Platform::Button* button) {
        return button->GetComponent<Platform::Image>()->color;
    }

    Platform::Scene scene;
    Platform::SceneObject* panelObject = nullptr;
    Platform::Button* sound = nullptr;
    Platform::Button* haptic = nullptr;
    Platform::Button* close = nullptr;
    SettingsUI* panel = nullptr;
    std::vector<bool> soundEvents, hapticEvents;
};

TEST_F(SettingsUITest, NewPlayerStartsWithBothOnAndNothingStored) {
    scene.Frame(Frame60);
    EXPECT_TRUE(panel->SoundState());
    EXPECT_TRUE(panel->HapticState());
    EXPECT_EQ(Picture(sound), On);
    EXPECT_EQ(Picture(haptic), On);
    // The default of on comes from the missing key; starting the panel must not write it.
    EXPECT_FALSE(Preferences::HasKey("game.sound.state"));
    EXPECT_FALSE(Preferences::HasKey("game.haptic.state"));
}

TEST_F(SettingsUITest, EachPressStoresFlipsAnnouncesAndShowsTheNewState) {
    scene.Frame(Frame60);
    ASSERT_TRUE(sound->Press());
    // The fallback -1 is neither 0 nor 1, so a key that was not written fails the check instead of
    // passing as off.
    EXPECT_EQ(Preferences::GetInt("game.sound.state", -1), 0);
    EXPECT_EQ(soundEvents, std::vector<bool>{false});
    EXPECT_EQ(Picture(sound), Off);
    EXPECT_FALSE(Preferences::HasKey("game.haptic.state")) << "the other switch is untouched";

    ASSERT_TRUE(sound->Press());
    EXPECT_EQ(Preferences::GetInt("game.sound.state", -1), 1);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(soundEvents, (std::vector<bool>{false, true}));
    EXPECT_EQ(Picture(sound), On);

    ASSERT_TRUE(haptic->Press());
    EXPECT_EQ(Preferences::GetInt("game.haptic.state", -1), 0);
    EXPECT_EQ(hapticEvents, std::vector<bool>{false});
    EXPECT_EQ(Picture(haptic), Off);
    EXPECT_TRUE(panel->SoundState());
}

TEST_F(SettingsUITest, OnlyAStoredOneReadsAsOn) {
    struct Case {
        int stored;
        bool on;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Preferences::SetInt("game.sound.state", c.stored);
        Preferences::SetInt("game.haptic.state", c.stored);
        // Built after the values are stored, and anew for each case, so no state read for an
        // earlier case can carry over.
        SettingsData data;
        EXPECT_EQ(data.SoundState(), c.on) << c.stored;
        EXPECT_EQ(data.HapticState(), c.on) << c.stored;
    }
    // A panel starting on a stored 2 shows off, and one press turns it on.
    Preferences::SetInt("game.sound.state", 2);
    // The first frame comes after the 2 is stored, so this is the value the panel starts on.
    scene.Frame(Frame60);
    EXPECT_EQ(Picture(sound), Off);
    // The press flips the state as read, not the number: 2 reads as off, so 1 is stored and true
    // is announced.
    sound->Press();
    EXPECT_EQ(Preferences::GetInt("game.sound.state", -1), 1);
    EXPECT_EQ(soundEvents, std::vector<bool>{true});
}

TEST_F(SettingsUITest, SwitchingWithoutListenersOnlyStores) {
    // Removes the fixture's own listener, so soundEvents staying empty shows that nobody was told,
    // while the 0 is still stored.
    panel->OnSoundStateChanged.Clear();
    scene.Frame(Frame60);
    panel->SwitchSound();
    EXPECT_EQ(Preferences::GetInt("game.sound.state", -1), 0);
    EXPECT_TRUE(soundEvents.empty());
}

TEST_F(SettingsUITest, TheOpenerShowsThePanelAndItsCloseButtonHidesIt) {
    Platform::SceneObject& lobby = scene.CreateObject("Lobby");
    lobby.AddComponent<Platform::Image>();
    auto& settingsButton = lobby.AddComponent<Platform::Button>();
    auto& opener = lobby.AddComponent<SettingsPanelOpener>();
    opener.openButton = &settingsButton;
    opener.panel = panel;
    // Hidden before any frame has run, so the panel has not started when the opener is first
    // asked.
    panelObject->SetActive(false);
    scene.Frame(Frame60);
    EXPECT_FALSE(opener.IsOpen());

    settingsButton.Press();
    EXPECT_TRUE(opener.IsOpen());
    // The panel gets a frame to start in before its picture is checked.
    scene.Frame(Frame60);
    EXPECT_EQ(Picture(sound), On) << "the panel started when first shown";
    // No frame runs from here on: closing and opening again must show in IsOpen straight after the
    // press.
    close->Press();
    EXPECT_FALSE(opener.IsOpen());
    settingsButton.Press();
    EXPECT_TRUE(opener.IsOpen());
}

}  // namespace
}  // namespace Snippets::Settings
