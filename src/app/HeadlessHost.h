#pragma once
// Runs the game scene with no window at a fixed 1/60 s frame time.
#include <cstdint>

namespace Arena::App {

struct HeadlessOptions {
    int frames = 600;
};

// Returns the process exit status: 0 when the run logged no error.
int RunHeadless(const HeadlessOptions& options);

}  // namespace Arena::App
