#pragma once
// Runs the game scene with no window at a fixed 1/60 s frame time, the
// autopilot playing in the player's place.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Scenes.h"

namespace Arena::App {

struct HeadlessOptions {
    int frames = 600;
    // The scene list to play; index 0 is loaded first.
    std::vector<std::string> scenes = GameSceneList();
};

// Returns the process exit status: 0 when the run logged no error.
int RunHeadless(const HeadlessOptions& options);

}  // namespace Arena::App
