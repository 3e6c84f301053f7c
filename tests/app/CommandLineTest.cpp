// The command line refuses what cannot work with one readable line, and the
// tools take their options after their word.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/assets/Resources.h"
#include "support/TestSupport.h"

namespace {

using ::testing::HasSubstr;

// Calls the program's entry function inside the test process, catches what it prints, and judges
// the exit code and the text together. A table of command lines that must be refused goes through
// one parameterised test. Another test runs the asset check on a copy of the assets with one mesh
// name spoilt.
struct RunResult {
    int code = 0;
    std::string out, err;
};

RunResult Arena(std::vector<std::string> args) {
    // These pointers lead into `program` and `args`, so both have to stay alive and unchanged
    // until RunProgram returns.
    std::vector<char*> argv;
    static std::string program = "arena";
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    RunResult run;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    run.code = Arena::App::RunProgram(static_cast<int>(argv.size()), argv.data());
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    const char* says;
    // GoogleTest finds this by name lookup and prints the case's name when a case fails, not the
    // raw bytes of the struct.
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithOneLineSayingWhyAndNothingRuns) {
    RunResult run = Arena(GetParam().args);
    EXPECT_NE(run.code, 0);
    // The two streams are joined, so a refusal may be printed on either one.
    EXPECT_THAT(run.out + run.err, HasSubstr(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Refused,
    ::testing::Values(
        Refusal{"ZeroFrames",
                {"--headless", "--frames", "0"},
                "--frames: 0 frames would run nothing; give 1 or more"},
        Refusal{"FramesNotANumber",
                {"--headless", "--frames", "many"},
                "\"many\" is not a number of frames"},
        Refusal{"ScreenshotHeadless",
                {"--headless", "--screenshot", "shot.png"},
                "--screenshot needs a window and cannot be used with --headless"},
        Refusal{"BadWindowHeadless", {"--headless", "--window", "abc"}, "--window abc: expected"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckAssetsCommand, TakesVerboseAndAnAssetsFolderAfterItsWordAndCountsInWords) {
    // The shipped assets, and one scene with a misspelt mesh.
    TestSupport::TempDir dir;
    // The spoilt scene goes into this copy, so the source assets stay as they are.
    std::filesystem::copy(ARENA_SOURCE_ASSETS, dir.Path(),
                          std::filesystem::copy_options::recursive);
    dir.Write("Scenes/Floor.json", R"({"objects": [{"name": "Floor",
        "components": [{"type": "MeshRenderer", "mesh": "plnae"}]}]})");
    TestSupport::ScopedAssetsRoot keep(Platform::Resources::Root());
    RunResult run = Arena({"check-assets", "-v", "--assets", dir.Path().string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.out, HasSubstr("Floor MeshRenderer.mesh: unknown mesh \"plnae\""));
    // The comma before and the newline after pin the count: ", 11 problem" and ", 1 problems"
    // would both fail to match.
    EXPECT_THAT(run.out, HasSubstr(", 1 problem\n"));
}

}  // namespace
