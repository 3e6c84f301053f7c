// With no display to open, `arena` says so in one line and plays headless,
// so the plain run command always does its job.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // stdout and stderr together
};

ProgramRun RunArena(const std::string& arguments) {
    // No X, no Wayland, no driver asked for: what a CI machine or a remote
    // shell looks like. Mesa and SDL keep allocations for the life of the
    // process; they are not ours to report.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "
        "ASAN_OPTIONS=detect_leaks=0 '" ARENA_EXECUTABLE "' " +
        arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

}  // namespace

TEST(NoDisplayTest, SaysSoInOneLineAndPlaysHeadless) {
    TestSupport::TempDir dir;
    ProgramRun run = RunArena("--frames 5 --prefs '" + (dir.Path() / "prefs.json").string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0].rfind("arena: no display", 0), 0u) << run.lines[0];
    int displayLines = 0, headlessLines = 0;
    for (const std::string& line : run.lines) {
        if (line.find("display") != std::string::npos) ++displayLines;
        if (line.rfind("headless:", 0) == 0) ++headlessLines;
        EXPECT_EQ(line.find("error:"), std::string::npos)
            << "a stray line from a library: " << line;
    }
    EXPECT_EQ(displayLines, 1);
    EXPECT_GE(headlessLines, 1) << "the headless run took over";
}
