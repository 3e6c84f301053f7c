#pragma once
// The `arena` command line: plays in a window, or headless with --headless,
// and hosts the developer tools (check-assets, progress).
namespace Arena::App {

int RunProgram(int argc, char** argv);

}  // namespace Arena::App
