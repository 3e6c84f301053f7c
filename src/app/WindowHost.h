#pragma once
// Plays the game in an SDL2 window with an OpenGL 3.3 core context:
// 720 x 1280 portrait by default, resizable, high-DPI aware, vsync, F11
// toggles fullscreen. Each frame polls SDL events into Input, measures the
// frame time (clamped to 0.1 s), runs the scene and draws it (3D, then the
// UI through Dear ImGui). Focus loss and minimising notify the scene of a
// pause, restoring of the end of it; closing the window ends the run after
// the quit notification.
//
// With a screenshot path the run renders `frames` frames at a fixed 1/60 s
// and writes the last one as a PNG.
#include <optional>
#include <string>
#include <vector>

namespace Arena::App {

struct WindowOptions {
    int width = 720;  // window size in screen points
    int height = 1280;
    // Stop after this many frames; 0 runs until the window is closed.
    int frames = 0;
    // Write the last frame here (PNG) when not empty.
    std::string screenshot;
    // Scene paths under assets/ (index 0 first).
    std::vector<std::string> scenes;
    // The autopilot plays in the player's place (demos, screenshots of
    // later phases of a match).
    bool autopilot = false;
    // With a screenshot: `frames` counts from the first entry into this
    // game state ("Result", "Game", ...) instead of from the start.
    std::string screenshotState;
};

struct WindowResult {
    // The process exit status, when a window could be opened.
    std::optional<int> exitCode;
    // Why no window could be opened (exitCode is empty).
    std::string noDisplayReason;
};

WindowResult RunWindow(const WindowOptions& options);

}  // namespace Arena::App
