#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Preferences.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Files in the folder whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() /
                 ("arena-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        file = folder / "prefs.json";
        listener =
            Log::AddListener([this](Log::Level level, std::string_view, std::string_view text) {
                if (level == Log::Level::Error) errors.emplace_back(text);
            });
        Preferences::Open(file);
    }

    void TearDown() override {
        Preferences::SetSaveStepHook({});
        Preferences::Open({});  // memory only: later tests never touch this folder
        Log::RemoveListener(listener);
        fs::remove_all(folder);
    }

    fs::path folder;
    fs::path file;
    std::vector<std::string> errors;
    int listener = 0;
};

TEST_F(PreferencesTest, MissingFileStartsEmptyWithoutErrorAndIsNotCreated) {
    EXPECT_FALSE(Preferences::HasKey("saveKey"));
    EXPECT_EQ(Preferences::GetString("saveKey", "none"), "none");
    EXPECT_EQ(Preferences::GetInt("game.sound.state", 1), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Preferences::Path(), file);
}

TEST_F(PreferencesTest, ValuesSurviveReopening) {
    Preferences::SetString("saveKey", "AgMAAAA=");
    Preferences::SetString("SkipLobbySave", "true");
    Preferences::SetInt("game.sound.state", 0);
    Preferences::SetInt("negative", -2147483647 - 1);
    Preferences::SetString("unicode", "Spieler \xC3\xBC \xF0\x9F\x8E\xAE");

    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("saveKey"), "AgMAAAA=");
    EXPECT_EQ(Preferences::GetString("SkipLobbySave"), "true");
    EXPECT_EQ(Preferences::GetInt("game.sound.state", 1), 0);
    EXPECT_EQ(Preferences::GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(Preferences::GetString("unicode"), "Spieler \xC3\xBC \xF0\x9F\x8E\xAE");
    EXPECT_TRUE(errors.empty());

    // The file is one JSON object of plain values, readable by anyone.
    const auto json = nlohmann::json::parse(ReadText(file));
    EXPECT_EQ(json["saveKey"], "AgMAAAA=");
    EXPECT_EQ(json["game.sound.state"], 0);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllAreStored) {
    Preferences::SetString("a", "1");
    Preferences::SetInt("b", 2);
    Preferences::SetInt("c", 3);
    Preferences::DeleteKey("a");
    Preferences::DeleteKey("not there");
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(Preferences::HasKey("b"));

    Preferences::DeleteAll();
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json::object());
}

TEST_F(PreferencesTest, ReadingAKeyAsTheOtherTypeGivesTheDefault) {
    Preferences::SetString("text", "12");
    Preferences::SetInt("number", 12);
    EXPECT_EQ(Preferences::GetInt("text", -1), -1);
    EXPECT_EQ(Preferences::GetString("number", "default"), "default");
    EXPECT_TRUE(Preferences::HasKey("text"));
    EXPECT_TRUE(Preferences::HasKey("number"));

    // Setting the other type replaces the value.
    Preferences::SetInt("text", 5);
    EXPECT_EQ(Preferences::GetInt("text"), 5);
    EXPECT_EQ(Preferences::GetString("text", "default"), "default");
}

TEST_F(PreferencesTest, CrashBetweenWriteAndRenameKeepsTheOldContent) {
    Preferences::SetString("saveKey", "old");
    const std::string before = ReadText(file);

    fs::path temporary;
    Preferences::SetSaveStepHook(
        [&](Preferences::SaveStep step, const fs::path& tmp) -> std::optional<std::string> {
            if (step != Preferences::SaveStep::Flushed) return std::nullopt;
            temporary = tmp;
            throw SimulatedCrash();
        });
    EXPECT_THROW(Preferences::SetString("saveKey", "new"), SimulatedCrash);
    Preferences::SetSaveStepHook({});

    // The new content is complete in the temporary file beside the real
    // one, and the real one is untouched.
    EXPECT_EQ(temporary.parent_path(), folder);
    ASSERT_TRUE(fs::exists(temporary));
    EXPECT_EQ(nlohmann::json::parse(ReadText(temporary))["saveKey"], "new");
    EXPECT_EQ(ReadText(file), before);

    // The next start opens the old content; the leftover does not disturb it.
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("saveKey"), "old");
    EXPECT_TRUE(errors.empty());

    Preferences::SetString("saveKey", "after restart");
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("saveKey"), "after restart");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, LeftoverTemporaryFileOnFirstStartIsIgnored) {
    WriteText(fs::path(file.string() + ".tmp"), "{\"saveKey\": \"half writ");
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("saveKey"));
    Preferences::SetInt("x", 1);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("x"), 1);
    EXPECT_TRUE(errors.empty());
}

struct DamagedCase {
    const char* name;
    std::string content;
};

class DamagedPreferencesTest : public PreferencesTest,
                               public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPreferencesTest, IsMovedAsideWithOneErrorAndTheStoreStartsEmpty) {
    WriteText(file, GetParam().content);
    Preferences::Open(file);

    ASSERT_EQ(errors.size(), 1u);
    const std::vector<fs::path> aside = FilesStartingWith(folder, "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    EXPECT_EQ(ReadText(aside[0]), GetParam().content);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(Preferences::HasKey("saveKey"));
    EXPECT_FALSE(Preferences::HasKey("a"));

    // The store works from empty, and the aside file stays as it was.
    Preferences::SetString("saveKey", "fresh");
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("saveKey"), "fresh");
    EXPECT_EQ(ReadText(aside[0]), GetParam().content);
    EXPECT_EQ(errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedPreferencesTest,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"CutOff", "{\"saveKey\": \"AgM"},
                      DamagedCase{"NotJson", "saveKey=AgMAAAA="},
                      DamagedCase{"Binary", std::string("\x00\xFF\x13\x37", 4)},
                      DamagedCase{"InvalidUtf8", "{\"saveKey\": \"\xC3\x28\"}"},
                      DamagedCase{"TopLevelArray", "[\"saveKey\", 1]"},
                      DamagedCase{"TopLevelString", "\"saveKey\""},
                      DamagedCase{"FloatValue", "{\"a\": 1.5}"},
                      DamagedCase{"BoolValue", "{\"a\": true}"},
                      DamagedCase{"NullValue", "{\"a\": null}"},
                      DamagedCase{"NestedValue", "{\"a\": {\"b\": 1}}"},
                      DamagedCase{"IntegerTooLarge", "{\"a\": 2147483648}"},
                      DamagedCase{"IntegerTooSmall", "{\"a\": -2147483649}"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(PreferencesTest, IntegerLimitsAreNotDamage) {
    WriteText(file, "{\"max\": 2147483647, \"min\": -2147483648}");
    Preferences::Open(file);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Preferences::GetInt("max"), 2147483647);
    EXPECT_EQ(Preferences::GetInt("min"), -2147483647 - 1);
}

TEST_F(PreferencesTest, EarlierAsideFilesAreNeverOverwritten) {
    WriteText(file, "first damage");
    Preferences::Open(file);
    WriteText(file, "second damage");
    Preferences::Open(file);
    WriteText(file, "third damage");
    Preferences::Open(file);

    // Usually all three happen within one second, so the names collide.
    std::vector<std::string> kept;
    for (const fs::path& aside : FilesStartingWith(folder, "prefs.json.damaged-")) {
        kept.push_back(ReadText(aside));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(PreferencesTest, UnreadableFileIsMovedAsideToo) {
    fs::create_directory(file);  // a folder where the file should be
    Preferences::Open(file);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(FilesStartingWith(folder, "prefs.json.damaged-").size(), 1u);
    Preferences::SetInt("x", 1);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("x"), 1);
}

TEST_F(PreferencesTest, FailedSavesKeepValuesInMemoryAndLogOnce) {
    Preferences::SetInt("x", 1);
    fs::remove_all(folder);  // nowhere to write any more
    Preferences::SetInt("x", 2);
    Preferences::SetInt("y", 3);
    EXPECT_EQ(Preferences::GetInt("x"), 2);
    EXPECT_EQ(Preferences::GetInt("y"), 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    // Once saving works again the next failure is reported again.
    fs::create_directories(folder);
    Preferences::SetInt("x", 4);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("y"), 3);
    fs::remove_all(folder);
    Preferences::SetInt("x", 5);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(PreferencesTest, OpenCreatesAMissingFolder) {
    const fs::path nested = folder / "not" / "there" / "prefs.json";
    Preferences::Open(nested);
    Preferences::SetInt("x", 1);
    Preferences::Open(nested);
    EXPECT_EQ(Preferences::GetInt("x"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, InvalidUtf8IsRejectedBeforeAnythingChanges) {
    EXPECT_THROW(Preferences::SetString("key", "\xFF"), std::invalid_argument);
    EXPECT_THROW(Preferences::SetInt("\xC0\x80", 1), std::invalid_argument);
    EXPECT_FALSE(Preferences::HasKey("key"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PreferencesTest, EmptyPathKeepsValuesInMemoryOnly) {
    Preferences::Open({});
    Preferences::SetString("k", "v");
    EXPECT_EQ(Preferences::GetString("k"), "v");
    EXPECT_TRUE(Preferences::Path().empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PreferencesTest, DefaultPathIsPrefsJsonInTheUsersDataFolder) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    const fs::path path = Preferences::DefaultPath();
    if (saved) {
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(path, folder / "Arena" / "arena" / "prefs.json");
    EXPECT_TRUE(fs::is_directory(path.parent_path()));
}

}  // namespace
}  // namespace Platform
