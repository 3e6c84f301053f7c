// `arena progress`: reading a record another program built from the
// layout, changing it the game's way, and resetting a broken save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/Program.h"
#include "app/ProgressTool.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "platform/services/Preferences.h"
#include "support/RecordBytes.h"

namespace {

std::filesystem::path FreshPrefs() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("arena-progress-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "prefs.json";
}

int RunArena(std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string program = "arena";
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    return Arena::App::RunProgram(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgressTool, RoundTripsARecordBuiltFromTheLayout) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    TestSupport::ProgressValues stored;
    stored.LevelIndex = 3;
    stored.Money = 12.5f;
    stored.Vibratto = false;
    Platform::Preferences::SetString("saveKey",
                                     TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));

    auto shown = nlohmann::json::parse(Arena::App::ProgressAsJson());
    EXPECT_EQ(shown["LevelIndex"], 3);
    EXPECT_EQ(shown["Money"], 12.5);
    EXPECT_EQ(shown["Vibratto"], false);
    EXPECT_EQ(shown["default"], false);
    EXPECT_EQ(shown.size(), 9u);

    EXPECT_EQ(RunArena({"progress", "set", "Money=20", "TutorialCompleted=true", "--prefs",
                        prefs.string()}),
              0);
    stored.Money = 20.0f;
    stored.TutorialCompleted = true;
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"),
              TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));
}

TEST(ProgressTool, BadChangesStoreNothing) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    Arena::PlayerData data;
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Mony=3"),
                ::testing::HasSubstr("no field"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "LevelIndex=1.5"),
                ::testing::HasSubstr("whole number"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Vibratto=maybe"),
                ::testing::HasSubstr("true or false"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Money"),
                ::testing::HasSubstr("FIELD=VALUE"));
    EXPECT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=7"), "");
    EXPECT_EQ(data.Money, 7.0f);

    EXPECT_EQ(RunArena({"progress", "set", "Money=5", "Levl=2", "--prefs", prefs.string()}), 1);
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey"));
    auto shown = nlohmann::json::parse(Arena::App::ProgressAsJson());
    EXPECT_EQ(shown["default"], true);
}

TEST(ProgressTool, ADamagedSaveIsReportedRefusedAndKeptAsideOnReset) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    Platform::Preferences::SetString("saveKey", "%%broken%%");
    EXPECT_EQ(Arena::App::ProgressAsJson(), "");
    EXPECT_EQ(RunArena({"progress", "set", "Money=5", "--prefs", prefs.string()}), 1);
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"), "%%broken%%");

    EXPECT_EQ(RunArena({"progress", "reset", "--prefs", prefs.string()}), 0);
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey"));
    EXPECT_EQ(Platform::Preferences::GetString("saveKey.damaged"), "%%broken%%");
}

// --prefs may stand wherever a user types it: before the command words,
// between them or after them. Each form must read and write that file.
class PrefsPlacement : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(PrefsPlacement, ReadsAndWritesTheNamedFile) {
    auto prefs = FreshPrefs();
    std::vector<std::string> args;
    for (std::string word : GetParam()) {
        if (auto at = word.find("{F}"); at != std::string::npos)
            word.replace(at, 3, prefs.string());
        args.push_back(word);
    }
    ASSERT_EQ(RunArena(args), 0);

    // Another file is open now; read back what the command stored there.
    auto elsewhere = FreshPrefs();
    Platform::Preferences::Open(elsewhere);
    Platform::Preferences::Open(prefs);
    TestSupport::ProgressValues expected;
    expected.LevelIndex = 6;
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"),
              TestSupport::Base64Of(TestSupport::ProgressRecord(expected)));
    auto shown = nlohmann::json::parse(Arena::App::ProgressAsJson());
    EXPECT_EQ(shown["LevelIndex"], 6);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, PrefsPlacement,
    ::testing::Values(std::vector<std::string>{"--prefs", "{F}", "progress", "set", "LevelIndex=6"},
                      std::vector<std::string>{"progress", "--prefs", "{F}", "set", "LevelIndex=6"},
                      std::vector<std::string>{"progress", "set", "--prefs", "{F}", "LevelIndex=6"},
                      std::vector<std::string>{"progress", "set", "LevelIndex=6", "--prefs", "{F}"},
                      std::vector<std::string>{"progress", "set", "LevelIndex=6", "--prefs={F}"}));

TEST(ProgressTool, ShowFindsTheFileNamedAfterTheCommandWords) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    TestSupport::ProgressValues stored;
    stored.FakeLevelIndex = 9;
    Platform::Preferences::SetString("saveKey",
                                     TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));
    Platform::Preferences::Open(FreshPrefs());

    ::testing::internal::CaptureStdout();
    int code = RunArena({"progress", "show", "--prefs", prefs.string()});
    std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    auto shown = nlohmann::json::parse(out);
    EXPECT_EQ(shown["FakeLevelIndex"], 9);
    EXPECT_EQ(shown["default"], false);
}

TEST(ProgressTool, MoneyShowsAsTheNumberThePlayerTyped) {
    Platform::Preferences::Open(FreshPrefs());
    Arena::PlayerData data;
    ASSERT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=0.1"), "");
    Vantor::PlayerDataInstaller::Save(data);
    EXPECT_THAT(Arena::App::ProgressAsJson(), ::testing::HasSubstr("\"Money\": 0.1,"));
}

}  // namespace
