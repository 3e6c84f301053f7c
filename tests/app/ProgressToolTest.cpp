// `arena progress`: reading a record another program built from the
// layout, changing it the game's way, and resetting a broken save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Program.h"
#include "app/ProgressTool.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/tools/SaveExtension.h"
#include "platform/services/Preferences.h"
#include "support/RecordBytes.h"

namespace {

// Drives the progress tool through its own functions and through the full command line, all in
// this process, and checks exit codes, printed text and stored data. The open preferences store is
// shared by the whole process, so tests take an unused path from FreshPrefs and open it directly
// or name it with --prefs. Expected records are built separately from the layout and compared as
// Base64 text. The numbered folders are deleted after the last test.
std::filesystem::path TestFolder(int n) {
    return std::filesystem::temp_directory_path() /
           ("arena-progress-test-" + std::to_string(::getpid()) + "-" + std::to_string(n));
}

// Removes every folder FreshPrefs made once the tests are done.
class RemoveTestFolders : public ::testing::Environment {
public:
    // FreshPrefs raises this count and TearDown walks it, so the folders in use are 0 up to made -
    // 1.
    static inline int made = 0;
    void TearDown() override {
        for (int n = 0; n < made; ++n) std::filesystem::remove_all(TestFolder(n));
    }
};
// GoogleTest takes ownership of the environment and deletes it. The variable is there so that
// registration happens during static initialisation, before the tests start.
const auto* const removeTestFolders = ::testing::AddGlobalTestEnvironment(new RemoveTestFolders);

// Returns a path whose folder exists but whose file does not. The folder is emptied first, since
// an earlier process with the same id may have left one behind.
std::filesystem::path FreshPrefs() {
    auto dir = TestFolder(RemoveTestFolders::made++);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "prefs.json";
}

// The arguments are taken by value, so the program gets writable text that lives until the call
// returns.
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
    // 12.5 has an exact binary form, so comparing the parsed number with == is sound here.
    EXPECT_EQ(shown["Money"], 12.5);
    EXPECT_EQ(shown["Vibratto"], false);
    EXPECT_EQ(shown["default"], false);
    // The nine entries include "default", so adding a field to the output means changing this
    // number.
    EXPECT_EQ(shown.size(), 9u);

    EXPECT_EQ(RunArena({"progress", "set", "Money=20", "TutorialCompleted=true", "--prefs",
                        prefs.string()}),
              0);
    // The expected record gets the same two changes and is then compared whole, so the fields that
    // were not named must survive the command unchanged.
    stored.Money = 20.0f;
    stored.TutorialCompleted = true;
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"),
              TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));
}

TEST(ProgressTool, BadChangesStoreNothing) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    Arena::PlayerData data;
    // ApplyProgressAssignment answers with a message when it refuses and with an empty text when
    // it has changed the data.
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Mony=3"),
                ::testing::HasSubstr("no field"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "LevelIndex=1.5"),
                ::testing::HasSubstr("LevelIndex needs a whole number from 0 to 2147483647"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Vibratto=maybe"),
                ::testing::HasSubstr("true or false"));
    EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, "Money"),
                ::testing::HasSubstr("FIELD=VALUE"));
    EXPECT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=7"), "");
    EXPECT_EQ(data.Money, 7.0f);

    // The first assignment is good and the second is misspelt. Nothing may be stored, so one bad
    // assignment cancels the whole command.
    EXPECT_EQ(RunArena({"progress", "set", "Money=5", "Levl=2", "--prefs", prefs.string()}), 1);
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey"));
    auto shown = nlohmann::json::parse(Arena::App::ProgressAsJson());
    // With no record stored, the tool shows the default values and marks them as such.
    EXPECT_EQ(shown["default"], true);
}

TEST(ProgressTool, ADamagedSaveIsReportedRefusedAndKeptAsideOnReset) {
    auto prefs = FreshPrefs();
    Platform::Preferences::Open(prefs);
    // The percent sign is not a Base64 character, so this text cannot be decoded into a record.
    Platform::Preferences::SetString("saveKey", "%%broken%%");
    // An empty result stands for a damaged record. A missing record gives JSON instead, with
    // "default" set to true.
    EXPECT_EQ(Arena::App::ProgressAsJson(), "");
    EXPECT_EQ(RunArena({"progress", "set", "Money=5", "--prefs", prefs.string()}), 1);
    // The refused change must leave the damaged text in place, so that reset can still keep it
    // aside.
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"), "%%broken%%");

    EXPECT_EQ(RunArena({"progress", "reset", "--prefs", prefs.string()}), 0);
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey"));
    EXPECT_EQ(Platform::Preferences::GetString("saveKey.damaged"), "%%broken%%");
}

// Values the game cannot hold are refused with the field and its range;
// numbers are read strictly, so none is wrapped, rounded or half-read.
TEST(ProgressTool, SetRefusesValuesTheGameCannotHold) {
    struct Case {
        const char* assignment;
        const char* expected;
    };
    // Text that is no number and a number outside the range get different messages. 2147483648 is
    // one more than a 32-bit int holds. 16777217 is the first whole number a float cannot hold: it
    // would round to 16777216 and pass if the range were checked after the conversion. Infinity
    // counts as out of range, while nan counts as no number.
    const Case cases[] = {
        {"LevelIndex=-1",
         "LevelIndex=-1 is out of range: LevelIndex holds whole numbers from 0 to 2147483647"},
        {"FakeLevelIndex=-5", "FakeLevelIndex=-5 is out of range"},
        {"LevelIndex=2147483648", "is out of range"},
        {"LevelIndex=99999999999999999999", "is out of range"},
        {"LevelIndex= 5", "LevelIndex needs a whole number from 0 to 2147483647, not \" 5\""},
        {"LevelIndex=0x10", "needs a whole number"},
        {"Money=-1", "Money=-1 is out of range: Money holds numbers from 0 to 16777216"},
        {"Money=1e40", "Money=1e40 is out of range"},
        {"Money=1e38", "Money=1e38 is out of range"},
        {"Money=1e400", "Money=1e400 is out of range"},
        {"Money=99999999999", "is out of range"},
        {"Money=16777217", "is out of range"},
        {"Money=0x10", "Money needs a number from 0 to 16777216, not \"0x10\""},
        {"Money= 5", "needs a number"},
        {"Money=5 ", "needs a number"},
        {"Money=nan", "needs a number"},
        {"Money=inf", "is out of range"},
        {"Money=", "needs a number"},
    };
    for (const Case& c : cases) {
        // New data for each case, so the zeros checked below prove that a refused value was not
        // written.
        Arena::PlayerData data;
        EXPECT_THAT(Arena::App::ApplyProgressAssignment(data, c.assignment),
                    ::testing::HasSubstr(c.expected))
            << c.assignment;
        EXPECT_EQ(data.Money, 0.0f);
        EXPECT_EQ(data.LevelIndex, 0);
    }
    Arena::PlayerData data;
    // Both upper limits belong to the range.
    EXPECT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=16777216"), "");
    EXPECT_EQ(data.Money, 16777216.0f);
    EXPECT_EQ(Arena::App::ApplyProgressAssignment(data, "LevelIndex=2147483647"), "");
    // Minus zero passes a check for values below zero, so its sign has to be dropped separately.
    // Comparing with 0 would not notice it, because -0 equals 0; signbit does.
    EXPECT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=-0"), "");
    EXPECT_FALSE(std::signbit(data.Money));
}

// Binary mode hands back the bytes as they are, so a before-and-after comparison sees any change.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProgressTool, ShowOnlyReadsADamagedFile) {
    auto prefs = FreshPrefs();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it. The number is well formed but larger than a double can hold.
    std::ofstream(prefs) << "{\"a\": 1e400}";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunArena({"progress", "show", "--prefs", prefs.string()}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(prefs), "{\"a\": 1e400}");
    // No second file may appear, so show has not moved or copied the damaged one.
    EXPECT_EQ(FilesIn(prefs.parent_path()), std::vector<std::string>{"prefs.json"});

    // The game's way (set) keeps it aside and starts over.
    EXPECT_EQ(RunArena({"progress", "set", "Money=3", "--prefs", prefs.string()}), 0);
    // The name kept aside has a part that varies after the prefix, so the check counts files by
    // prefix and expects one.
    auto names = FilesIn(prefs.parent_path());
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(),
                      [](const std::string& n) { return n.starts_with("prefs.json.damaged-"); }),
        1);
}

TEST(ProgressTool, AFailedSaveIsAFailure) {
    auto prefs = FreshPrefs();
    ASSERT_EQ(RunArena({"progress", "set", "Money=3", "--prefs", prefs.string()}), 0);
    const std::string before = ReadFile(prefs);
    // The file can still be read, so loading works and it is the writing that fails.
    std::filesystem::permissions(prefs, std::filesystem::perms::owner_read);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunArena({"progress", "set", "Money=4", "--prefs", prefs.string()}), 1);
    EXPECT_EQ(RunArena({"progress", "reset", "--prefs", prefs.string()}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no success is printed";
    // The record with Money=3 must still be there byte for byte after both failed commands.
    EXPECT_EQ(ReadFile(prefs), before);

    // A pipe where the file should be: nothing is read or stored.
    auto pipe = FreshPrefs();
    // The path exists but is no regular file. Opening a pipe for reading normally waits for a
    // writer, and none comes here, so a program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(RunArena({"progress", "set", "Money=4", "--prefs", pipe.string()}), 1);
    EXPECT_EQ(RunArena({"progress", "show", "--prefs", pipe.string()}), 1);
}

TEST(ProgressTool, ResetSaysWhenNothingWasStoredAndKeepsANumberAside) {
    auto prefs = FreshPrefs();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunArena({"progress", "reset", "--prefs", prefs.string()}), 0);
    EXPECT_THAT(::testing::internal::GetCapturedStdout(),
                ::testing::HasSubstr("nothing is stored"));
    // Resetting a store that does not exist must not create the file.
    EXPECT_FALSE(std::filesystem::exists(prefs));

    // An integer where the record's text belongs is kept aside as that
    // integer, not as an empty text.
    std::ofstream(prefs) << "{\"saveKey\": 5}";
    EXPECT_EQ(RunArena({"progress", "show", "--prefs", prefs.string()}), 1);
    EXPECT_EQ(RunArena({"progress", "reset", "--prefs", prefs.string()}), 0);
    auto stored = nlohmann::json::parse(ReadFile(prefs));
    // The whole file is compared, so the old key must be gone and the number must be the one entry
    // left.
    EXPECT_EQ(stored, nlohmann::json({{"saveKey.damaged", 5}}));
}

// Money of NaN or infinity only comes from damage; it is reported like any
// damaged record instead of loading and showing as null.
TEST(ProgressTool, MoneyThatIsNotAFiniteNumberIsDamage) {
    for (float money :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        auto prefs = FreshPrefs();
        Platform::Preferences::Open(prefs);
        TestSupport::ProgressValues stored;
        stored.Money = money;
        Platform::Preferences::SetString(
            "saveKey", TestSupport::Base64Of(TestSupport::ProgressRecord(stored)));
        // This comes before LoadInto and must leave the record alone, because LoadInto still has
        // to find the damage.
        EXPECT_EQ(Arena::App::ProgressAsJson(), "") << money;
        Arena::PlayerData data;
        // The 7 differs from the stored value and from the default 0, so finding it afterwards
        // shows that a failed load leaves its target untouched.
        data.Money = 7;
        EXPECT_EQ(Vantor::Extensions::SaveExtension::LoadInto("saveKey", data),
                  Vantor::Extensions::SaveExtension::LoadResult::Damaged);
        EXPECT_EQ(data.Money, 7.0f);
        // LoadInto itself has put the damaged record aside under the second key; no reset was run.
        EXPECT_TRUE(Platform::Preferences::HasKey("saveKey.damaged"));
    }
}

TEST(ProgressTool, SeedsAndScenesAreCheckedBeforeAnythingRuns) {
    // These refusals end with code 2, where a failed progress command ends with 1. The seeds are
    // negative, too large for 64 bits, followed by letters, and hexadecimal; the scene names point
    // outside the assets.
    for (std::vector<std::string> args : {std::vector<std::string>{"--headless", "--seed", "-1"},
                                          {"--headless", "--seed", "99999999999999999999"},
                                          {"--headless", "--seed", "12abc"},
                                          {"--headless", "--seed", "0x10"},
                                          {"--headless", "--scene", "../../etc/passwd"},
                                          {"--headless", "--scene", "/etc/passwd"}}) {
        EXPECT_EQ(RunArena(args), 2) << args[1] << " " << args[2];
    }
}

// --prefs may stand wherever a user types it: before the command words,
// between them or after them. Each form must read and write that file.
class PrefsPlacement : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(PrefsPlacement, ReadsAndWritesTheNamedFile) {
    auto prefs = FreshPrefs();
    std::vector<std::string> args;
    // The word is copied because the placeholder is replaced in it: the path is not known until
    // the test runs. Searching inside the word also covers the form --prefs={F}, where the path is
    // only a part of it.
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
    // The other fields keep their defaults, so the comparison also shows that the command changed
    // nothing but LevelIndex.
    TestSupport::ProgressValues expected;
    expected.LevelIndex = 6;
    EXPECT_EQ(Platform::Preferences::GetString("saveKey"),
              TestSupport::Base64Of(TestSupport::ProgressRecord(expected)));
    auto shown = nlohmann::json::parse(Arena::App::ProgressAsJson());
    EXPECT_EQ(shown["LevelIndex"], 6);
}

// The five command lines differ only in where and how --prefs is written, so one expected record
// serves them all.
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
    // With another, empty store open, show can print 9 only if it opens the file named by --prefs;
    // the open one would give the defaults.
    Platform::Preferences::Open(FreshPrefs());

    ::testing::internal::CaptureStdout();
    // The capture has to end before the asserts, so the code is kept and checked after the output
    // has been collected.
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
    // 0.1 has no exact binary form: the nearest float, widened to a double, prints as
    // 0.10000000149011612.
    ASSERT_EQ(Arena::App::ApplyProgressAssignment(data, "Money=0.1"), "");
    Vantor::PlayerDataInstaller::Save(data);
    // The text is searched without parsing it, and the comma right after 0.1 rules out any further
    // digits.
    EXPECT_THAT(Arena::App::ProgressAsJson(), ::testing::HasSubstr("\"Money\": 0.1,"));
}

}  // namespace
