// `arena --headless --matches N`: whole matches from a fresh store, the
// report adding up to the stored progress, and the same seed replaying the
// same matches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Plays whole matches in a child process started through the shell, then checks the exit code, the
// log, the report and the stored progress against one another. Play gives a run its own
// preferences and report file, waits for it to end, and has a second process print the progress
// that was saved. Both texts are kept under the run's name, so a test can parse them or compare
// two runs.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Without the display variables the program finds no screen to use. stderr is folded into stdout,
// so log lines and error messages arrive in one text.
ProgramRun RunArena(const std::string& arguments) {
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 '" ARENA_EXECUTABLE "' " +
        arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // fgets hands over at most 511 characters at a time; appending the pieces puts longer lines
    // back together.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // pclose waits for the program to end and returns an encoded status. The exit code is valid
    // after a normal exit; a program ended by a signal reports -1.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A file that cannot be opened reads as empty text, so a report that was never written shows up as
// zero lines.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line must be a complete JSON value. A blank or cut-off line makes parse throw, which fails
// the test.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Three matches are enough to pass the tutorial, a first level with its
// countdown and the restart after it, and stay within seconds.
constexpr int MatchCount = 3;

class Matches : public ::testing::Test {
protected:
    ProgramRun Play(const std::string& name, int seed, const std::string& extra = "",
                    int matches = MatchCount) {
        // The name selects both files, so two runs that should start fresh within one test need
        // different names.
        const auto prefs = dir.Path() / (name + ".json");
        const auto report = dir.Path() / (name + ".jsonl");
        ProgramRun run = RunArena("--headless --matches " + std::to_string(matches) + " --seed " +
                                  std::to_string(seed) + " --prefs '" + prefs.string() +
                                  "' --report '" + report.string() + "' " + extra);
        reports[name] = ReadFile(report);
        // A separate process reads the store after the run has ended, so this is what reached the
        // disk and not what the match run held in memory.
        progress[name] = RunArena("progress show --prefs '" + prefs.string() + "'").output;
        return run;
    }

    TestSupport::TempDir dir;
    std::map<std::string, std::string> reports, progress;
};

TEST_F(Matches, FromAFreshStoreTheTutorialThenTheLoopAndTheReportAddsUp) {
    ProgramRun run = Play("fresh", 5, "-v");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The tutorial goes straight into the battle; the first loop level
    // counts down first.
    const std::string& log = run.output;
    const auto tutorial = log.find("level: Levels/Tutorial (tutorial");
    const auto level1 = log.find("level: Levels/Level 1 (hard: no)");
    ASSERT_NE(tutorial, std::string::npos);
    ASSERT_NE(level1, std::string::npos);
    EXPECT_LT(tutorial, level1);
    // The first countdown in the log must also be the first one after level 1 loads, so the
    // tutorial had none. With no countdown at all both searches give npos and agree; the next
    // check rules that case out.
    EXPECT_EQ(log.find("Loading -> PrepareToBattle"),
              log.find("Loading -> PrepareToBattle", level1));
    EXPECT_NE(log.find("PrepareToBattle -> Game", level1), std::string::npos);
    std::vector<nlohmann::json> lines = Lines(reports["fresh"]);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(MatchCount)) << run.output;

    EXPECT_TRUE(lines[0]["tutorial"].get<bool>());
    EXPECT_EQ(lines[0]["outcome"], "win") << "the tutorial ends when the enemy is won over";
    EXPECT_EQ(lines[1]["level"], "Levels/Level 1");
    EXPECT_FALSE(lines[1]["tutorial"].get<bool>());
    // Money and level carry over from match to match exactly.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("match " + std::to_string(i + 1));
        EXPECT_EQ(lines[i]["match"], i + 1);
        EXPECT_GT(lines[i]["game_seconds"].get<double>(), 0.0);
        // The first match has no line before it to compare with.
        if (i > 0) {
            EXPECT_EQ(lines[i]["money_before"], lines[i - 1]["money_after"]);
        }
        // This starts at the third match, where the line before is a loop match too. After a win
        // the level must change; after any other outcome it must stay the same.
        if (i > 1) {
            const bool won = lines[i - 1]["outcome"] == "win";
            EXPECT_EQ(lines[i]["level"] == lines[i - 1]["level"], !won)
                << "a loss replays its level";
        }
        EXPECT_GE(lines[i]["money_after"].get<double>(), lines[i]["money_before"].get<double>());
    }
    auto stored = nlohmann::json::parse(progress["fresh"]);
    // The last report line and the store describe the same moment, so they must agree exactly.
    EXPECT_EQ(stored["Money"], lines.back()["money_after"]);
    EXPECT_EQ(stored["LevelIndex"], lines.back()["level_index_after"]);
    EXPECT_TRUE(stored["TutorialCompleted"].get<bool>());
    int wins = 0;
    // Counting starts at index 1 to leave out the tutorial's win. With three matches the result
    // lies between 0 and 2.
    for (std::size_t i = 1; i < lines.size(); ++i) wins += lines[i]["outcome"] == "win";
    EXPECT_EQ(stored["FakeLevelIndex"], wins) << "every won loop match counts once";
    EXPECT_THAT(run.output, ::testing::HasSubstr("matches: 3 played"));
}

TEST_F(Matches, TheSameSeedReplaysByteForByteAndAnotherSeedDoesNot) {
    // The tutorial and one battle: enough to diverge, quick to replay.
    ASSERT_EQ(Play("first", 11, "", 2).exitCode, 0);
    // A new name means an empty store again, so this run differs from the first in nothing but its
    // file names.
    ASSERT_EQ(Play("again", 11, "", 2).exitCode, 0);
    ASSERT_EQ(Play("other", 12, "", 2).exitCode, 0);
    // The reports are compared as text, so a change in field order or number format between the
    // runs would also fail.
    EXPECT_EQ(reports["first"], reports["again"]);
    EXPECT_EQ(progress["first"], progress["again"]);
    EXPECT_NE(reports["first"], reports["other"]);
}

TEST_F(Matches, TheOptionsAreCheckedBeforeAnythingPlays) {
    EXPECT_NE(RunArena("--matches 2").exitCode, 0) << "--matches needs --headless";
    EXPECT_NE(RunArena("--headless --matches 0").exitCode, 0);
    EXPECT_NE(RunArena("--headless --report x.jsonl").exitCode, 0) << "--report needs --matches";
    // The folder in the report path does not exist, so the report cannot be created. The run must
    // end with code 2 and name the path.
    ProgramRun unwritable =
        RunArena("--headless --matches 1 --prefs '" + (dir.Path() / "p.json").string() +
                 "' --report /nonexistent/r.jsonl");
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_THAT(unwritable.output, ::testing::HasSubstr("/nonexistent/r.jsonl"));
}

}  // namespace
