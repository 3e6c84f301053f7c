/*
 * Tests a process-wide store of text and integer values that saves to a JSON file whenever a value
 * changes. The fixture gives each test its own folder and an open store; tests change values and
 * usually open the file again, which drops what is in memory and reads the disk. Error log lines
 * are collected and counted, so damage and failed saves must be reported exactly as often as
 * expected. The save step hook interrupts a save by throwing, returning an error text or killing
 * the process, and some later tests fork so that other processes write the same file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/assets/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"
#include "platform/services/detail/PreferencesText.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes past the store, as another program would, and replaces the old content. The stream is
// closed on return, so the next call already sees the whole text.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Files in the folder whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    // Looks at this folder only, not below it, and in no fixed order, so callers sort the result
    // or expect a single hit. Folders count as well as files.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// Thrown from the save hook to leave a save halfway. Its own type lets a test tell it from errors
// of the store itself.
struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and counter together keep the folders apart, between tests in one run and
        // between runs side by side: arena-prefs-4711-0, then arena-prefs-4711-1.
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() /
                 ("arena-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        file = folder / "prefs.json";
        // Registered before Open so that errors from opening are caught too. The callback holds
        // this and must be removed before the fixture goes.
        listener =
            Log::AddListener([this](Log::Level level, std::string_view, std::string_view text) {
                if (level == Log::Level::Error) errors.emplace_back(text);
            });
        Preferences::Open(file);
    }

    void TearDown() override {
        // The hook goes first because it may refer to locals of a test body that has already
        // ended.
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
    // The smallest int is spelled as a difference because 2147483648 does not fit an int, so its
    // negation would have a wider type.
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
    // The text "12" could be converted to a number, but no conversion happens. HasKey looks at the
    // key and ignores the type.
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
            // Flushed is the last step before the rename. Returning nullopt lets the other steps
            // go ahead; throwing here leaves the complete temporary file behind.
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
    // The text is cut off, so if the store ever read this file, the parse error would show up in
    // errors.
    WriteText(fs::path(file.string() + ".tmp"), "{\"saveKey\": \"half writ");
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("saveKey"));
    Preferences::SetInt("x", 1);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("x"), 1);
    EXPECT_TRUE(errors.empty());
}

// content is a std::string because one case holds a zero byte, at which a C string would end.
struct DamagedCase {
    const char* name;
    std::string content;
};

// Joins the fixture with test parameters. SetUp has already opened the missing file, so the test
// writes the content and opens again.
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

// The number limits are hit just past the edge: 2147483648 is one above the largest int and
// -2147483649 one below the smallest. 1e400 is valid JSON but beyond a double, which ends near
// 1.8e308. The text in LargerThanTheLimit is as long as the limit by itself, and the 9 characters
// around it push the file over. Binary needs its explicit length of 4 because it starts with a
// zero byte. In InvalidUtf8, 0x28 cannot follow 0xC3.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedPreferencesTest,
    ::testing::Values(
        DamagedCase{"Empty", ""}, DamagedCase{"CutOff", "{\"saveKey\": \"AgM"},
        DamagedCase{"NotJson", "saveKey=AgMAAAA="},
        DamagedCase{"Binary", std::string("\x00\xFF\x13\x37", 4)},
        DamagedCase{"InvalidUtf8", "{\"saveKey\": \"\xC3\x28\"}"},
        DamagedCase{"TopLevelArray", "[\"saveKey\", 1]"},
        DamagedCase{"TopLevelString", "\"saveKey\""}, DamagedCase{"FloatValue", "{\"a\": 1.5}"},
        DamagedCase{"BoolValue", "{\"a\": true}"}, DamagedCase{"NullValue", "{\"a\": null}"},
        DamagedCase{"NestedValue", "{\"a\": {\"b\": 1}}"},
        DamagedCase{"IntegerTooLarge", "{\"a\": 2147483648}"},
        DamagedCase{"IntegerTooSmall", "{\"a\": -2147483649}"},
        // Each of these crashed every start, or hid a value.
        DamagedCase{"NumberTooLargeForADouble", "{\"a\": 1e400}"},
        DamagedCase{"NestedHundredThousandDeep",
                    "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
        DamagedCase{"DuplicateKey", "{\"saveKey\": \"A\", \"saveKey\": \"B\"}"},
        DamagedCase{"ByteOrderMark", "\xEF\xBB\xBF{\"a\": 1}"},
        DamagedCase{"LargerThanTheLimit",
                    "{\"a\": \"" + std::string(InputLimits::MaxPreferencesFileBytes, 'x') + "\"}"}),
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
    // A folder cannot be read as a file but can be renamed, so moving it aside frees the path for
    // the next save.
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
    // Saving does not create the folder again; only Open does. Both changes below fail, but just
    // the first failure in a row is logged.
    fs::remove_all(folder);  // nowhere to write any more
    Preferences::SetInt("x", 2);
    Preferences::SetInt("y", 3);
    EXPECT_EQ(Preferences::GetInt("x"), 2);
    EXPECT_EQ(Preferences::GetInt("y"), 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    // Once saving works again the next failure is reported again.
    fs::create_directories(folder);
    // This save writes all values in memory, so y, whose own save failed, reaches the disk too.
    // The success also ends the run of failures, so the next one is logged: two errors in all.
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
    // 0xFF never occurs in UTF-8, and 0xC0 0x80 is an overlong form of zero, which is invalid as
    // well. Values and keys are both checked, before memory or disk is touched.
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
    // Copied because setenv may invalidate the pointer from getenv. The old value is put back
    // before the checks, so a failed check leaves the environment as it was.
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

// ---- saving under faults and beside another writer ----------------------------

// The file parses as preferences and holds `key` = `value`.
void ExpectStored(const fs::path& file, const std::string& key, const std::string& value) {
    detail::PreferenceValues values;
    // Parses the file directly and leaves the store's memory alone. A failed ASSERT here ends only
    // this helper, not the calling test, and std::get throws if the key holds an integer.
    auto error = detail::ParsePreferencesText(ReadText(file), values);
    ASSERT_FALSE(error) << *error;
    auto it = values.find(key);
    ASSERT_NE(it, values.end()) << key;
    EXPECT_EQ(std::get<std::string>(it->second), value);
}

int WaitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// In the order in which a save reaches them. Until Renamed, the real file holds the old content.
const Preferences::SaveStep AllSteps[] = {
    Preferences::SaveStep::Locked, Preferences::SaveStep::Writing, Preferences::SaveStep::Written,
    Preferences::SaveStep::Flushed, Preferences::SaveStep::Renamed};

TEST_F(PreferencesTest, AKillAtEveryStepOfASaveLeavesTheOldOrTheNewContent) {
    for (Preferences::SaveStep step : AllSteps) {
        SCOPED_TRACE(static_cast<int>(step));
        Preferences::SetString("saveKey", "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child starts with a copy of the parent's store. It must leave through _exit:
        // returning from the test body would run TearDown and delete the folder the parent is
        // using.
        if (child == 0) {
            Preferences::SetSaveStepHook(
                [step](Preferences::SaveStep at, const fs::path&) -> std::optional<std::string> {
                    // SIGKILL cannot be caught, so no destructor or cleanup code runs, and
                    // whatever the save had on disk stays there.
                    if (at == step) ::raise(SIGKILL);
                    return std::nullopt;
                });
            Preferences::SetString("saveKey", "new");
            ::_exit(0);
        }
        const int status = WaitFor(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        ExpectStored(file, "saveKey", step == Preferences::SaveStep::Renamed ? "new" : "old");
        // The next start reads it without complaint and clears the dead
        // writer's temporary file; the lock it held is free.
        Preferences::Open(file);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(FilesStartingWith(folder, "prefs.json.tmp").empty());
        Preferences::SetString("saveKey", "after");
        ExpectStored(file, "saveKey", "after");
    }
}

TEST_F(PreferencesTest, AFailedStepIsReportedOnceKeepsTheFileAndIsRetried) {
    for (Preferences::SaveStep step : AllSteps) {
        if (step == Preferences::SaveStep::Renamed) continue;  // nothing can fail after the rename
        SCOPED_TRACE(static_cast<int>(step));
        errors.clear();
        Preferences::SetString("saveKey", "old");
        Preferences::SetSaveStepHook(
            [step](Preferences::SaveStep at, const fs::path&) -> std::optional<std::string> {
                // Returning a text makes the step fail with it, as a full disk would.
                if (at == step) return "no space left on device";
                return std::nullopt;
            });
        Preferences::SetString("saveKey", "new");
        Preferences::SetInt("other", 1);
        ASSERT_TRUE(Preferences::SaveProblem());
        EXPECT_NE(Preferences::SaveProblem()->find("no space left"), std::string::npos);
        ASSERT_EQ(errors.size(), 1u) << "one line per run of failures";
        ExpectStored(file, "saveKey", "old");
        EXPECT_EQ(Preferences::GetString("saveKey"), "new") << "the game goes on with its values";
        // Unlike a killed process, a failed save removes its own temporary file.
        EXPECT_TRUE(FilesStartingWith(folder, "prefs.json.tmp").empty());

        // Storing the same value again retries, and stores every change.
        Preferences::SetSaveStepHook({});
        // The value equals the one in memory, but the store must still save, because the file has
        // fallen behind. The value of other is written along with it.
        Preferences::SetString("saveKey", "new");
        EXPECT_FALSE(Preferences::SaveProblem());
        ExpectStored(file, "saveKey", "new");
        Preferences::Open(file);
        EXPECT_EQ(Preferences::GetInt("other"), 1);
    }
}

// Two games on one file (two windows): every save of each survives, and a
// reader never sees a torn file.
TEST_F(PreferencesTest, TwoWritersAtOnceNeitherTearTheFileNorLoseASave) {
    // Must be a multiple of 20: each writer then ends by deleting shared, so the key is gone
    // whichever writer finishes last. With 61 rounds it would be left behind.
    constexpr int Rounds = 60;
    // The file has to exist before reading starts, because empty text counts as damaged.
    Preferences::SetString("shared", "start");
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Preferences::Open(file);
            const std::string key = "writer" + std::to_string(writer);
            for (int i = 1; i <= Rounds; ++i) {
                Preferences::SetInt(key, i);
                Preferences::SetString("shared", key + " " + std::to_string(i));
                if (i % 20 == 0) Preferences::DeleteKey("shared");
                // Checks made in a child do not reach the parent's test result, so a failure is
                // passed on as exit code 2.
                if (Preferences::SaveProblem()) ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    int reads = 0, running = 2;
    // The parent reads without pause while the children save. A rename swaps the file whole, so
    // each read gets one complete version.
    while (running > 0) {
        detail::PreferenceValues values;
        auto error = detail::ParsePreferencesText(ReadText(file), values);
        ASSERT_FALSE(error) << "read " << reads << ": " << *error;
        ++reads;
        for (pid_t& child : children) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child still runs. A finished child is set
            // to 0 so that it is not waited for twice.
            if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                child = 0;
                --running;
            }
        }
    }
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("writer0"), Rounds);
    EXPECT_EQ(Preferences::GetInt("writer1"), Rounds);
    EXPECT_FALSE(Preferences::HasKey("shared")) << "the last change of the key was a delete";
    EXPECT_TRUE(FilesStartingWith(folder, "prefs.json.tmp").empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, ASaveKeepsWhatAnotherGameStoredMeanwhile) {
    Preferences::SetInt("mine", 1);
    WriteText(file, "{\"mine\": 1, \"theirs\": 7}");  // the other game saved
    // The save reads the file again and applies only the changed key, so theirs, which this
    // process has not loaded yet, survives.
    Preferences::SetInt("mine", 2);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("mine"), 2);
    EXPECT_EQ(Preferences::GetInt("theirs"), 7);

    // Damaged meanwhile: kept aside before the save, never overwritten.
    WriteText(file, "{\"mine\": ");
    // The damaged file offers nothing to merge, so the save writes what is in memory: mine = 3,
    // and theirs = 7 from the last Open.
    Preferences::SetInt("mine", 3);
    const auto aside = FilesStartingWith(folder, "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), "{\"mine\": ");
    ASSERT_EQ(errors.size(), 1u);
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("mine"), 3);
    EXPECT_EQ(Preferences::GetInt("theirs"), 7);

    Preferences::DeleteAll();
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("theirs"));
}

TEST_F(PreferencesTest, ALinkedFileStaysALinkAndItsTargetIsUpdated) {
    const fs::path real = folder / "real" / "prefs.json";
    fs::create_directories(real.parent_path());
    WriteText(real, "{\"saveKey\": \"old\"}");
    const fs::path link = folder / "link.json";
    // The target is relative to the link's own folder. Renaming a temporary file onto the link
    // would replace the link, so the save has to go to the real file.
    fs::create_symlink("real/prefs.json", link);

    Preferences::Open(link);
    EXPECT_EQ(Preferences::GetString("saveKey"), "old");
    Preferences::SetString("saveKey", "new");
    EXPECT_TRUE(fs::is_symlink(link));
    ExpectStored(real, "saveKey", "new");
    EXPECT_EQ(Preferences::Path(), link);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, AReadOnlyFileIsNotReplacedAndOtherPermissionsAreKept) {
    Preferences::SetString("saveKey", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Preferences::Open(file);
    // A rename needs write permission on the folder only, so the store has to look at the
    // permissions of the file itself to refuse this save.
    Preferences::SetString("saveKey", "new");
    ASSERT_TRUE(Preferences::SaveProblem());
    EXPECT_NE(Preferences::SaveProblem()->find("read-only"), std::string::npos);
    ExpectStored(file, "saveKey", "old");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(errors.size(), 1u);

    // A private file stays private after a save.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // A freshly created file would usually be readable by others, so the mode has to be carried
    // over from the old file.
    Preferences::SetString("saveKey", "private");
    EXPECT_FALSE(Preferences::SaveProblem());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PreferencesTest, ADeviceOrAPipeIsNeitherReadNorReplaced) {
    const fs::path pipe = folder / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& odd : {fs::path("/dev/zero"), pipe}) {
        SCOPED_TRACE(odd.string());
        errors.clear();
        EXPECT_FALSE(Preferences::Open(
            odd));  // returns at once: no read of an endless file, no wait for a writer
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("not a regular file"), std::string::npos) << errors[0];
        Preferences::SetInt("x", 1);
        EXPECT_EQ(Preferences::GetInt("x"), 1) << "kept in memory";
        EXPECT_TRUE(Preferences::SaveProblem());
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status("/dev/zero").type(), fs::file_type::character);
}

TEST_F(PreferencesTest, ReadOnlyAccessChangesNothing) {
    WriteText(file, "{\"a\": 1e400}");
    EXPECT_FALSE(Preferences::Open(file, Preferences::Access::ReadOnly));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("left as it is"), std::string::npos) << errors[0];
    Preferences::SetInt("x", 1);
    EXPECT_TRUE(Preferences::SaveProblem());
    EXPECT_EQ(ReadText(file), "{\"a\": 1e400}");
    // Aside and temporary names start with prefs.json too, so a count of one means that only the
    // damaged file itself is there.
    EXPECT_EQ(FilesStartingWith(folder, "prefs.json").size(), 1u)
        << "nothing aside, no lock, no temporary file";

    const fs::path nowhere = folder / "not" / "there" / "prefs.json";
    // In read-only mode a missing file is still no problem, but its folder is not created, as a
    // normal Open would do.
    EXPECT_TRUE(Preferences::Open(nowhere, Preferences::Access::ReadOnly));
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

}  // namespace
}  // namespace Platform
