// The lobby's widgets as a player uses them, on the shipped scene: the
// settings panel and its haptics switch, the money counter, the web link,
// and a panel that keeps presses from the Play button beneath it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/flow/FlowFixture.h"
#include "platform/haptics/Haptics.h"
#include "platform/system/Url.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace FlowTest {
namespace {

// These paths must match the object names in the shipped scene. The close and vibration buttons
// lie under the panel's own path, so they can be tapped only while the panel is open.
constexpr const char* Panel = "UI/Lobby Screen/Content/Settings Panel";
constexpr const char* SettingsButton = "UI/Lobby Screen/Content/Settings Button";
constexpr const char* CloseButton = "UI/Lobby Screen/Content/Settings Panel/Window/Close Button";
constexpr const char* VibrationButton =
    "UI/Lobby Screen/Content/Settings Panel/Window/Vibration Button";
constexpr const char* PlayButton = "UI/Lobby Screen/Content/Play Button";

std::string Icon(GameRun& run) {
    return run.Object(std::string(VibrationButton) + "/Icon")
        .GetComponent<Platform::Image>()
        ->sprite;
}

// The haptics switch is global to the process. Restoring it in a destructor also covers a test
// that ends early, and declaring it before the GameRun makes it run after the game has been torn
// down.
struct HapticsRestore {
    ~HapticsRestore() { Platform::Haptics::SetEnabled(true); }
};

TEST(LobbyScreens, OpeningTheSettingsRefreshesTheIconAndClosingDoesNot) {
    HapticsRestore restore;
    GameRun run(Returning(true));
    run.Start();
    // Three frames last 0.05 s, enough for the panel's delayed first icon update to have happened
    // before the checks.
    run.Frame(3);
    EXPECT_FALSE(run.Object(Panel).ActiveSelf());
    run.Tap(SettingsButton);
    EXPECT_TRUE(run.Object(Panel).ActiveSelf());
    EXPECT_EQ(Icon(run), "vibration-on");

    run.Progress().Vibratto = false;  // changed behind the panel's back
    run.Tap(CloseButton);
    EXPECT_FALSE(run.Object(Panel).ActiveSelf());
    // The setting is already false, yet the icon still says on: closing leaves it alone, and only
    // the next opening reads the setting again.
    EXPECT_EQ(Icon(run), "vibration-on");
    run.Tap(SettingsButton);
    EXPECT_EQ(Icon(run), "vibration-off");
    EXPECT_THAT(run.log.Errors(), ::testing::IsEmpty());
}

TEST(LobbyScreens, TogglingHapticsTwiceRestoresItSavesTwiceAndSwitchesTheService) {
    HapticsRestore restore;
    GameRun run(Returning(true));
    run.Start();
    run.Frame(3);
    int saves = 0;
    // Subscribed after the start-up frames, so only saves caused by the two taps are counted.
    run.Bootstrap().SaveEvent.Subscribe([&saves] { ++saves; });
    run.Tap(SettingsButton);

    run.Tap(VibrationButton);
    EXPECT_FALSE(run.Progress().Vibratto);
    EXPECT_FALSE(Platform::Haptics::IsEnabled());
    EXPECT_EQ(Icon(run), "vibration-off");
    // Reads the save back into a fresh object, which shows that the toggle reached storage before
    // the tap returned.
    Arena::PlayerData stored;
    Vantor::Extensions::SaveExtension::LoadInto("saveKey", stored);
    EXPECT_FALSE(stored.Vibratto);

    run.Tap(VibrationButton);
    EXPECT_TRUE(run.Progress().Vibratto);
    EXPECT_TRUE(Platform::Haptics::IsEnabled());
    EXPECT_EQ(Icon(run), "vibration-on");
    EXPECT_EQ(saves, 2);
}

TEST(LobbyScreens, TheStoredHapticsSettingIsAppliedAtStart) {
    HapticsRestore restore;
    GameRun run([](Arena::PlayerData& p) {
        // Marks the first launch as done so that the game waits in the lobby, where the icon can
        // be read.
        p.FirstLaunchInGameForSDK = true;
        p.Vibratto = false;
    });
    run.Start();
    EXPECT_FALSE(Platform::Haptics::IsEnabled());
    run.Frame(3);  // the icon follows 0.03 s after start
    EXPECT_EQ(Icon(run), "vibration-off");
}

TEST(LobbyScreens, TheOpenPanelKeepsAPressFromThePlayButtonBeneathIt) {
    GameRun run(Returning(true));
    run.Start();
    run.Tap(SettingsButton);
    run.Tap(PlayButton);  // the panel's dim background lies over it
    // Gives a wrongly accepted press time to take effect. The same tap works once the panel is
    // closed, which shows that the panel was what stopped it.
    run.Frame(2);
    EXPECT_EQ(run.State(), GameStateID::Menu);
    run.Tap(CloseButton);
    run.Tap(PlayButton);
    EXPECT_NE(run.State(), GameStateID::Menu);
}

TEST(LobbyScreens, TheMoneyCounterShowsTheMoneyAndFollowsEveryChange) {
    GameRun run([](Arena::PlayerData& p) {
        p.FirstLaunchInGameForSDK = true;
        p.Money = 57;
    });
    run.Start();
    auto* amount =
        run.Object("UI/Lobby Screen/Content/Money/Amount").GetComponent<Platform::Text>();
    EXPECT_EQ(amount->text, "57");
    run.Tap(PlayButton);
    // Confirms that the counter is hidden, so the next check proves it still hears changes while
    // inactive.
    ASSERT_FALSE(run.Object("UI/Lobby Screen/Content").ActiveSelf());
    // The argument acts as the new total and not as an addition: from 57 the counter goes to 115,
    // not to 172.
    run.Progress().AddMoney(115.0f);  // a reward credited after the lobby was left
    EXPECT_EQ(amount->text, "115");
}

TEST(LobbyScreens, ThePrivacyLinkOpensItsAddress) {
    // Record mode collects addresses instead of opening a browser. The list is shared by the
    // process, so it is emptied before and after the test.
    Platform::SetUrlMode(Platform::UrlMode::Record);
    Platform::ClearRecordedUrls();
    GameRun run(Returning(true));
    run.Start();
    run.Tap(SettingsButton);
    run.Tap("UI/Lobby Screen/Content/Settings Panel/Window/Privacy Button");
    EXPECT_THAT(Platform::RecordedUrls(),
                ::testing::ElementsAre("https://example.org/arena/privacy"));
    Platform::ClearRecordedUrls();
}

}  // namespace
}  // namespace FlowTest
