/*
 * Parses the command line, refuses options that do not fit, and hands over to the asset check, the
 * progress tool, the match runner, the headless run or the window. Order matters: the log level
 * and assets root are set before the asset check, the preferences are opened before the progress
 * tool and before play, and the random generator is seeded before a scene is run. A bad option
 * value found after parsing returns 2. When the window finds no display, the game is played
 * headless instead, unless a screenshot was asked for.
 */
#include "app/Program.h"

// GCC 12 with the sanitizers can report std::function members inside
// libstdc++'s regex automaton (which CLI11 may pull in) as maybe
// uninitialized; that false positive would break the -Werror sanitizer
// build, so it is silenced for this header only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/HeadlessHost.h"
#include "app/MatchRunner.h"
#include "app/ProgressTool.h"
#include "app/Scenes.h"
#include "app/WindowHost.h"
#include "flow/LevelCheck.h"
#include "platform/assets/AssetCheck.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"

namespace Arena::App {
namespace {

// "1 problem", "2 problems".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Adds the level check's problems to the asset check's, so one list and one exit status cover
// both: 0 when the list is empty, otherwise 1.
int CheckAssets() {
    Platform::AssetCheckResult result = Platform::CheckAllAssets();
    Arena::LevelCheckResult levels = Arena::CheckLevels();
    result.problems.insert(result.problems.end(), levels.problems.begin(), levels.problems.end());
    for (const auto& problem : result.problems) std::printf("%s\n", problem.c_str());
    std::printf("check-assets: %s under %s, %s, %s\n",
                Count(static_cast<std::size_t>(result.filesChecked), "file", "files").c_str(),
                Platform::Resources::Root().string().c_str(),
                Count(static_cast<std::size_t>(levels.levelsChecked), "level", "levels").c_str(),
                Count(result.problems.size(), "problem", "problems").c_str());
    return result.problems.empty() ? 0 : 1;
}

// --frames takes a whole number of frames, 1 or more; 0 would run nothing.
const CLI::Validator FrameCount(
    [](std::string& text) -> std::string {
        // The validator answers with an error text, and an empty text means the value is accepted.
        long long n = 0;
        std::size_t used = 0;
        try {
            n = std::stoll(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stoll stops at the first character it cannot use, so the used length is compared with
        // the whole text: "12abc" uses 2 of 5 characters and is refused.
        if (used == 0 || used != text.size())
            return "\"" + text + "\" is not a number of frames; give a whole number, 1 or more";
        if (n < 1)
            return text +
                   " frames would run nothing; give 1 or more (headless: the default is "
                   "600)";
        // The value is stored in an int, so the limit is the largest number an int holds here.
        if (n > 2147483647) return text + " frames is more than the 2147483647 that can be run";
        return {};
    },
    "N>=1");

// "720x1280" -> width, height; false when it is not two sizes. Parsed by
// hand: g++ 12 warns falsely inside <regex> in the sanitizer build, and
// that build treats warnings as errors.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    auto number = [](std::string_view digits, int& out) {
        // At most five digits keeps stoi far from overflow, and a single digit could not reach 64
        // in any case.
        if (digits.size() < 2 || digits.size() > 5) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        out = std::stoi(std::string(digits));
        return true;
    };
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string_view all(text);
    // Splits at the first x, so "720x1280x2" leaves "1280x2" as the height and fails on its second
    // x. width may already be written when this returns false, so the caller must drop both.
    if (!number(all.substr(0, x), width) || !number(all.substr(x + 1), height)) return false;
    return width >= 64 && height >= 64;
}

// A seed: decimal digits only, within 64 bits. "-1" and numbers beyond
// 2^64 - 1 are refused rather than wrapped or clamped into another seed.
bool ParseSeed(const std::string& text, std::uint64_t& seed) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const char* end = text.data() + text.size();
    // Both checks are needed: "12a" parses as 12 but stops before the end, while a number past 64
    // bits reports an error although its digits were all read.
    const auto [at, fault] = std::from_chars(text.data(), end, seed);
    return fault == std::errc() && at == end;
}

// "Scenes/RenderTest" or "Scenes/RenderTest.json" -> "Scenes/RenderTest".
std::string ScenePath(std::string path) {
    // The length test leaves a bare ".json" as it is, which would otherwise become an empty path.
    if (path.size() > 5 && path.ends_with(".json")) path.resize(path.size() - 5);
    return path;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    CLI::App app{
        "arena: a 3D arena game of coloured teams. Without options it opens a window and plays; "
        "with --headless it plays with no window, the autopilot steering."};
    app.set_version_flag("--version", "arena 0.1");

    bool headless = false;
    bool verbose = false;
    HeadlessOptions headlessOptions;
    std::string assets;
    std::string prefs;
    std::string seedText;
    CLI::Option* headlessFlag = app.add_flag(
        "--headless", headless,
        "Play with no window at a fixed 1/60 s frame time, the autopilot in the player's place");
    CLI::Option* framesOption =
        app.add_option("--frames", headlessOptions.frames,
                       "Frames to run, 1 or more (headless: default 600; window: until the window "
                       "is closed, or 5 with --screenshot)")
            ->check(FrameCount);
    MatchOptions matchOptions;
    // A match ends at the game's own restart and not after a number of frames, so --matches cannot
    // be combined with --frames; it also has to come with --headless.
    CLI::Option* matchesOption = app.add_option("--matches", matchOptions.matches,
                                                "Play N whole matches headless with the autopilot "
                                                "(lobby to restart), then a summary")
                                     ->check(CLI::PositiveNumber)
                                     ->needs(headlessFlag)
                                     ->excludes(framesOption);
    app.add_option("--report", matchOptions.reportPath,
                   "With --matches: write one JSON line per match to FILE")
        ->needs(matchesOption);
    app.add_option("--assets", assets,
                   "The assets folder, in both modes and for check-assets (default: "
                   "$ARENA_ASSETS or the source tree's)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--prefs", prefs,
                   "The preferences file holding progress and settings, in both modes and for "
                   "progress (default: the user's data folder)");
    app.add_option("--seed", seedText,
                   "Seed of the random generator in both modes, a whole number from 0 to "
                   "18446744073709551615; the same seed replays the same matches");
    app.add_flag("-v,--verbose", verbose,
                 "Print information lines, not only warnings and errors (both modes, and the "
                 "tools)");
    std::string windowSize, screenshot, scene;
    app.add_option("--window", windowSize,
                   "Window size in points, WxH, each 64 or more (default 720x1280, portrait); "
                   "window mode only, checked in both");
    bool autopilotInWindow = false;
    std::string screenshotState;
    app.add_flag("--autopilot", autopilotInWindow,
                 "In a window: the autopilot plays in the player's place");
    app.add_option("--screenshot-in", screenshotState,
                   "With --screenshot: count --frames from the first entry into this game state "
                   "(e.g. Result)");
    app.add_option("--screenshot", screenshot,
                   "Window mode only: render --frames frames (default 5) and write the last one "
                   "as a PNG, then quit (not with --headless; use xvfb-run without a display)");
    app.add_option("--scene", scene,
                   "Play this scene file under assets/ instead of the game, in either mode (e.g. "
                   "Scenes/RenderTest)");

    CLI::App* check = app.add_subcommand(
        "check-assets",
        "Load every asset, template, scene and level and report every problem (exit 1 if any); "
        "-v and --assets DIR may follow the word");
    // -v and --assets after the word reach the program's own options.
    check->fallthrough();
    ProgressCommand progress;
    // The parser writes the arguments into progress, and progress keeps pointers to the parser's
    // subcommands, so both must stay alive until the command has run.
    AddProgressCommands(app, progress);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as exceptions too; exit prints the right text and
        // returns 0 for them and a non-zero code for real errors.
        return app.exit(e);
    }

    Platform::Log::SetVerbose(verbose);
    if (!assets.empty()) Platform::Resources::SetRoot(assets);
    // Returns before the preferences are opened, so the check runs without opening the player's
    // store.
    if (check->parsed()) return CheckAssets();

    // Options that do not fit together are refused before anything runs.
    WindowOptions window;
    if (!windowSize.empty() && !ParseWindowSize(windowSize, window.width, window.height)) {
        std::fprintf(stderr,
                     "arena: --window %s: expected WIDTHxHEIGHT, each 64 or more (e.g. 720x1280)\n",
                     Platform::Printable(windowSize).c_str());
        return 2;
    }
    if (headless && !screenshot.empty()) {
        std::fprintf(stderr,
                     "arena: --screenshot needs a window and cannot be used with --headless "
                     "(without a display, run it under xvfb-run)\n");
        return 2;
    }
    // An empty --seed text counts as not given and keeps this default.
    std::uint64_t seed = Platform::Random::DefaultSeed;
    if (!seedText.empty() && !ParseSeed(seedText, seed)) {
        std::fprintf(stderr, "arena: --seed %s: expected a whole number from 0 to %llu\n",
                     Platform::Printable(seedText).c_str(),
                     static_cast<unsigned long long>(UINT64_MAX));
        return 2;
    }
    if (!scene.empty()) {
        // Checked without the ".json" ending, the same form that is later loaded.
        if (std::optional<std::string> bad = Platform::Resources::CheckPath(ScenePath(scene))) {
            std::fprintf(stderr, "arena: --scene %s: %s\n", Platform::Printable(scene).c_str(),
                         bad->c_str());
            return 2;
        }
    }

    // `progress show` only looks: a damaged file is reported and left as it
    // is. Everything else opens the store the game's way.
    const bool onlyReads = progress.show && progress.show->parsed();
    const bool opened = Platform::Preferences::Open(
        prefs.empty() ? Platform::Preferences::DefaultPath() : std::filesystem::path(prefs),
        onlyReads ? Platform::Preferences::Access::ReadOnly
                  : Platform::Preferences::Access::ReadWrite);
    // Without a store that can be opened there is nothing for progress show to print, and the
    // status is 1.
    if (onlyReads && !opened) return 1;
    if (progress.Parsed()) return RunProgressCommand(progress);
    Platform::Random::Seed(seed);
    // This list feeds the match run, the headless run and the fallback at the end alike.
    if (!scene.empty()) headlessOptions.scenes = {ScenePath(scene)};
    if (*matchesOption) {
        matchOptions.scenes = headlessOptions.scenes;
        return RunMatches(matchOptions);
    }
    if (headless) return RunHeadless(headlessOptions);

    window.screenshot = screenshot;
    window.autopilot = autopilotInWindow;
    window.screenshotState = screenshotState;
    // The frames field holds 600 even when --frames was not given, so only the count tells the two
    // cases apart.
    bool framesGiven = app.count("--frames") > 0;
    // --frames 100 gives 100; without it, --screenshot gives 5 and a plain window gets 0, which
    // stands for running until the window is closed.
    window.frames = framesGiven ? headlessOptions.frames : (screenshot.empty() ? 0 : 5);
    window.scenes = scene.empty() ? GameSceneList() : std::vector<std::string>{ScenePath(scene)};
    WindowResult result = RunWindow(window);
    // An empty exit code means that no display was found, and the rest of the function deals with
    // that case.
    if (result.exitCode) return *result.exitCode;
    if (!screenshot.empty()) {
        std::fprintf(stderr, "arena: no display (%s); cannot take a screenshot\n",
                     result.noDisplayReason.c_str());
        return 1;
    }
    std::printf("arena: no display (%s); playing headless instead\n",
                result.noDisplayReason.c_str());
    // The fallback runs headlessOptions.frames frames, 600 unless --frames was given, and not the
    // window's count.
    return RunHeadless(headlessOptions);
}

}  // namespace Arena::App
