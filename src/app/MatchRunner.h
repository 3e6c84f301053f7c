#pragma once
// Plays whole matches headless: lobby, loading, countdown, battle, result
// and the restart into the next match, with the autopilot in the player's
// place and the player's taps on the screens' buttons. The same seed plays
// the same matches, so the report is the same byte for byte.
#include <string>
#include <vector>

#include "app/Scenes.h"

namespace Arena::App {

struct MatchOptions {
    int matches = 1;
    // One JSON object per line per match; empty for none.
    std::string reportPath;
    std::vector<std::string> scenes = GameSceneList();
    // A match that runs longer than this (game time) is reported as stuck.
    double maxMatchSeconds = 900.0;
};

// Returns the process exit status: 0 when every match ended and no error
// was logged.
int RunMatches(const MatchOptions& options);

}  // namespace Arena::App
