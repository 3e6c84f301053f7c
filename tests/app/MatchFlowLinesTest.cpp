// `arena --headless -v` as a check script reads it: one line per game-state
// change and one per level load, for a new player and for one past the
// tutorial.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::vector<std::string> RunArena(const std::string& arguments, int& exitCode) {
    std::string command =
        "ASAN_OPTIONS=detect_leaks=0 '" ARENA_EXECUTABLE "' " + arguments + " 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The state and level lines, without the "[info] " tag.
std::vector<std::string> FlowLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines)
        for (const char* mark : {"framework: state: ", "flow: level: "})
            if (auto at = line.find(mark); at != std::string::npos) kept.push_back(line.substr(at));
    return kept;
}

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(MatchFlowLines, ANewPlayerGoesFromTheLobbyStraightIntoTheTutorial) {
    TestSupport::TempDir dir;
    const std::string prefs = "--prefs '" + (dir.Path() / "prefs.json").string() + "'";
    int exitCode = -1;
    // One second: the autopilot cannot finish the tutorial (its hint alone
    // stays a second after the first move) and restart into level 1.
    auto lines = FlowLines(RunArena("--headless --frames 60 -v " + prefs, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_THAT(lines,
                ElementsAre(StartsWith("framework: state: none -> Menu (frame 1, time 0.017 s)"),
                            StartsWith("framework: state: Menu -> Loading (frame 1, "),
                            "flow: level: Levels/Tutorial (tutorial, hard: no)",
                            StartsWith("framework: state: Loading -> Game (frame 1, ")));
}

TEST(MatchFlowLines, AfterTheTutorialTheFirstLevelFollowsTheCountdown) {
    TestSupport::TempDir dir;
    const std::string prefs = "--prefs '" + (dir.Path() / "prefs.json").string() + "'";
    int exitCode = -1;
    RunArena("progress set TutorialCompleted=true " + prefs, exitCode);
    ASSERT_EQ(exitCode, 0);
    auto lines = FlowLines(RunArena("--headless --frames 200 -v " + prefs, exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_THAT(
        std::vector<std::string>(lines.begin(), lines.begin() + 5),
        ElementsAre(
            StartsWith("framework: state: none -> Menu (frame 1, "),
            StartsWith("framework: state: Menu -> Loading (frame 1, "),
            "flow: level: Levels/Level 1 (hard: no)",
            StartsWith("framework: state: Loading -> PrepareToBattle (frame 1, "),
            // 2.4 s of countdown after the entry at 0.017 s
            StartsWith("framework: state: PrepareToBattle -> Game (frame 145, time 2.417 s)")));
}

}  // namespace
