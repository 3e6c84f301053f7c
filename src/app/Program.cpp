#include "app/Program.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/HeadlessHost.h"
#include "app/ProgressTool.h"
#include "platform/assets/AssetCheck.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"

namespace Arena::App {
namespace {

int CheckAssets() {
    Platform::AssetCheckResult result = Platform::CheckAllAssets();
    for (const auto& problem : result.problems) std::printf("%s\n", problem.c_str());
    std::printf("check-assets: %d files under %s, %zu problems\n", result.filesChecked,
                Platform::Resources::Root().string().c_str(), result.problems.size());
    return result.problems.empty() ? 0 : 1;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    CLI::App app{"arena: a 3D arena game of coloured teams. Without options it opens a window and plays."};
    app.set_version_flag("--version", "arena 0.1");

    bool headless = false;
    bool verbose = false;
    HeadlessOptions headlessOptions;
    std::string assets;
    app.add_flag("--headless", headless, "Play with no window, at a fixed 1/60 s frame time");
    app.add_option("--frames", headlessOptions.frames, "Frames to run in headless mode")->check(CLI::PositiveNumber);
    app.add_option("--assets", assets, "The assets folder (default: $ARENA_ASSETS or the source tree's)")
        ->check(CLI::ExistingDirectory);
    app.add_flag("-v,--verbose", verbose, "Print information lines, not only warnings and errors");
    std::string prefs;
    app.add_option("--prefs", prefs, "The preference file holding progress and settings (default: the user's data folder)");

    CLI::App* check = app.add_subcommand("check-assets", "Load every asset, template and scene and report every problem");
    ProgressCommand progress;
    AddProgressCommands(app, progress);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    Platform::Log::SetVerbose(verbose);
    if (!assets.empty()) Platform::Resources::SetRoot(assets);

    if (!prefs.empty()) Platform::Preferences::Open(prefs);

    if (check->parsed()) return CheckAssets();
    if (progress.Parsed()) return RunProgressCommand(progress);
    if (!headless) std::printf("arena: no window host in this build; playing headless\n");
    return RunHeadless(headlessOptions);
}

}  // namespace Arena::App
