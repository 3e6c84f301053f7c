// The player's progress in the preference store: the exact stored layout,
// the round trip, first launch, and damaged records kept aside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "framework/tools/SaveExtension.h"
#include "platform/services/Base64.h"
#include "support/FrameworkScene.h"
#include "support/RecordBytes.h"

namespace VantorTest {
namespace {

using ::testing::HasSubstr;
using Vantor::PlayerDataInstaller;
using Vantor::Extensions::SaveExtension;

// Checks how the player's progress is written to and read from the "saveKey" preference. Expected
// records are put together by the test helpers, so saving and loading are each held against given
// bytes and not just against each other. Damaged texts all go through one parameterised test that
// expects defaults, one error and a copy kept under a second key. The last test follows the data
// through a scene, from the stored text to the object the systems share and back to the store.
// Preferences are opened anew before each Progress test, which lets the first-launch case count on
// the key being absent.
class Progress : public ::testing::Test {
protected:
    void SetUp() override { Platform::Preferences::Open(FreshPrefsFile()); }
};

TEST_F(Progress, SavedTextIsBase64OfTheDocumentedLayout) {
    Arena::PlayerData data;
    // The two indices get different numbers, so swapping them in the record would change the
    // bytes.
    data.LevelIndex = 3;
    data.FakeLevelIndex = 4;
    data.Money = 12.5f;
    data.TutorialCompleted = true;
    data.Vibratto = false;
    PlayerDataInstaller::Save(data);

    TestSupport::ProgressValues expected;
    expected.LevelIndex = 3;
    expected.FakeLevelIndex = 4;
    expected.Money = 12.5f;
    expected.TutorialCompleted = true;
    expected.Vibratto = false;
    // Compares the whole encoded text: a change to a field's order, name or type fails here even
    // if Save and Load still agree with each other.
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"),
              TestSupport::Base64Of(TestSupport::ProgressRecord(expected)));
}

TEST_F(Progress, RecordBuiltFromTheLayoutLoadsBack) {
    TestSupport::ProgressValues stored;
    stored.LevelIndex = 3;
    stored.Money = 12.5f;
    // The opposite of the default, as are the other values set here, so a loader that ignored the
    // record and returned defaults would fail.
    stored.Vibratto = false;
    stored.FirstLevelsCicle = true;
    Platform::Preferences::SetString("saveKey",
                                     TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));

    auto loaded = PlayerDataInstaller::Load();
    EXPECT_EQ(loaded->LevelIndex, 3);
    EXPECT_EQ(loaded->Money, 12.5f);
    EXPECT_FALSE(loaded->Vibratto);
    EXPECT_TRUE(loaded->FirstLevelsCicle);
    EXPECT_FALSE(loaded->TutorialCompleted);
}

TEST_F(Progress, SaveThenLoadGivesBackTheSameValues) {
    Arena::PlayerData data;
    data.Money = 12.5f;
    data.LevelIndex = 3;
    data.Vibratto = false;
    // Shows only that Save and Load agree; the two tests above tie each of them to the layout.
    PlayerDataInstaller::Save(data);
    auto loaded = PlayerDataInstaller::Load();
    EXPECT_EQ(loaded->Money, 12.5f);
    EXPECT_EQ(loaded->LevelIndex, 3);
    EXPECT_FALSE(loaded->Vibratto);
}

TEST_F(Progress, MissingKeyGivesTheDefaultWithoutWritingIt) {
    auto loaded = PlayerDataInstaller::Load();
    EXPECT_EQ(loaded->LevelIndex, 0);
    EXPECT_EQ(loaded->Money, 0.0f);
    // Vibratto starts as true, so a zero-filled object would not do as the default.
    EXPECT_TRUE(loaded->Vibratto);
    EXPECT_FALSE(loaded->TutorialCompleted);
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey"));
}

struct DamagedCase {
    // Becomes the end of the test's name, where gtest accepts only letters, digits and
    // underscores.
    const char* name;
    std::string text;
};

class DamagedProgress : public Progress, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedProgress, IsKeptAsideWithOneErrorAndTheGameStartsFromDefaults) {
    Platform::Preferences::SetString("saveKey", GetParam().text);
    // Created just before Load(), so the single error counted below comes from that call.
    ErrorCapture capture;
    auto loaded = PlayerDataInstaller::Load();

    // Apart from NotBase64, the cases are built with level 2, so a 0 here shows that nothing of a
    // refused record slips into the result.
    EXPECT_EQ(loaded->LevelIndex, 0);
    EXPECT_TRUE(loaded->Vibratto);
    // An ASSERT, because the next lines index errors[0] and must not run on an empty list.
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_THAT(capture.errors[0], HasSubstr("saveKey"));
    EXPECT_THAT(capture.errors[0], HasSubstr("saveKey.damaged"));
    EXPECT_EQ(Platform::Preferences::GetString("saveKey.damaged"), GetParam().text);

    // Loading again before any save does not pile up copies; a different
    // damaged text later goes to a second key, never over the first.
    PlayerDataInstaller::Load();
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey.damaged-2"));
    // Differs from the text of each case, which is what makes a second copy necessary.
    Platform::Preferences::SetString("saveKey", "AAAA");
    PlayerDataInstaller::Load();
    EXPECT_EQ(Platform::Preferences::GetString("saveKey.damaged"), GetParam().text);
    EXPECT_EQ(Platform::Preferences::GetString("saveKey.damaged-2"), "AAAA");
}

TestSupport::ProgressValues WithLevel(int level) {
    TestSupport::ProgressValues v;
    v.LevelIndex = level;
    return v;
}

std::string CutShort() {
    auto bytes = TestSupport::ProgressRecord(WithLevel(2));
    // Cut before encoding, so the text is still proper Base64 and loading has to notice that the
    // record ends too early.
    bytes.resize(40);
    return TestSupport::Base64Of(bytes);
}

// A record with level 2 and default values, its entries written in the given
// order (a name left out is missing; "Gems" is a field the record never had).
std::string EntriesInOrder(std::initializer_list<const char*> names) {
    // The type name is part of what Load() checks: the OtherClass case differs in it alone and is
    // refused.
    TestSupport::LayoutBytes bytes("Arena.PlayerData, arena_data");
    // Turns each const char* into a std::string, so the comparisons below compare text and not
    // pointers.
    for (std::string name : names) {
        if (name == "LevelIndex") {
            bytes.Int(name, 2);
        } else if (name == "FakeLevelIndex") {
            bytes.Int(name, 0);
        } else if (name == "Gems") {
            bytes.Int(name, 5);
        } else if (name == "Money") {
            bytes.Float(name, 0);
        } else {
            // Takes every name not matched above, so a misspelt one is written as a false boolean
            // without complaint. Vibratto alone is true, as in the defaults.
            bytes.Bool(name, name == "Vibratto");
        }
    }
    return TestSupport::Base64Of(bytes.End());
}

// Swaps the first two entries. Both are integers, so types alone would not give it away: read by
// position, the record would yield level 0 and fake level 2.
std::string Reordered() {
    return EntriesInOrder({"FakeLevelIndex", "LevelIndex", "Money", "FirstLaunchInGameForSDK",
                           "TutorialCompleted", "Vibratto", "LastGameIsWin", "FirstLevelsCicle"});
}

// Drops the last entry, FirstLevelsCicle; the seven before it are in order.
std::string OneMissing() {
    return EntriesInOrder({"LevelIndex", "FakeLevelIndex", "Money", "FirstLaunchInGameForSDK",
                           "TutorialCompleted", "Vibratto", "LastGameIsWin"});
}

// The eight known entries are complete and in order, so a loader that stopped after the last one
// it knows would miss the ninth.
std::string UnknownAdded() {
    return EntriesInOrder({"LevelIndex", "FakeLevelIndex", "Money", "FirstLaunchInGameForSDK",
                           "TutorialCompleted", "Vibratto", "LastGameIsWin", "FirstLevelsCicle",
                           "Gems"});
}

// Money is the third entry and a float in the layout; here it is written as an integer, and the
// entries after it are left out.
std::string MoneyStoredAsInteger() {
    return TestSupport::Base64Of(TestSupport::LayoutBytes("Arena.PlayerData, arena_data")
                                     .Int("LevelIndex", 2)
                                     .Int("FakeLevelIndex", 0)
                                     .Int("Money", 5)
                                     .End());
}

// The damaged shapes below differ from this one record only in what they
// name: in the documented order the same entries load.
TEST_F(Progress, EntriesInTheDocumentedOrderLoad) {
    Platform::Preferences::SetString(
        "saveKey",
        EntriesInOrder({"LevelIndex", "FakeLevelIndex", "Money", "FirstLaunchInGameForSDK",
                        "TutorialCompleted", "Vibratto", "LastGameIsWin", "FirstLevelsCicle"}));
    ErrorCapture capture;
    // Level 2, not the default 0, proves that the record was really read.
    EXPECT_EQ(PlayerDataInstaller::Load()->LevelIndex, 2);
    EXPECT_TRUE(capture.errors.empty());
}

// The helpers run while gtest collects the parameters, before any SetUp(), so they may build text
// but must not touch the preferences.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedProgress,
    ::testing::Values(DamagedCase{"NotBase64", "this is not base64!"},
                      DamagedCase{"CutShort", CutShort()},
                      DamagedCase{"OtherClass", TestSupport::Base64Of(TestSupport::ProgressRecord(
                                                    WithLevel(2), "Other.Record"))},
                      DamagedCase{"FieldOfAnotherType", MoneyStoredAsInteger()},
                      DamagedCase{"EntriesReordered", Reordered()},
                      DamagedCase{"OneEntryMissing", OneMissing()},
                      DamagedCase{"UnknownEntryAdded", UnknownAdded()}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene side: the installer feeds the systems and writes on SaveEvent.
using ProgressInScene = FrameworkScene;

TEST_F(ProgressInScene, SystemsShareTheLoadedProgressAndSaveGameWritesIt) {
    TestSupport::ProgressValues stored;
    stored.Money = 40.0f;
    // Stored before Start(), since start-up is when the progress is loaded.
    Platform::Preferences::SetString("saveKey",
                                     TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    auto& a = AddSystem<Recorder<1>>(menu);
    auto& b = AddSystem<Recorder<2>>(menu);
    Start();

    ASSERT_NE(a.Player(), nullptr);
    EXPECT_EQ(a.Player(), b.Player());
    EXPECT_EQ(a.Player(), bootstrap->PlayerData());
    EXPECT_EQ(a.Player()->Money, 40.0f);
    // The amount goes from 40 to 55, not to 95: the argument stands as the new amount here.
    a.Player()->AddMoney(55.0f);
    bootstrap->SaveGame();
    // Loads afresh from the store and not from the shared object, so it proves that SaveGame()
    // wrote the change.
    EXPECT_EQ(PlayerDataInstaller::Load()->Money, 55.0f);
}

}  // namespace
}  // namespace VantorTest
