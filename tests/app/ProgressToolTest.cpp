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

}  // namespace
