#pragma once
// The clock of a scene. Game time is kept as whole microseconds, so that
// adding up frame times never drifts (0.1 s added ten times is exactly 1 s).
#include <cstdint>

namespace Platform {

struct Time {
    // Seconds of the current frame: measured and clamped to 0.1 by the
    // window host, a fixed 1/60 in the headless host. Inside FixedUpdate it
    // is the fixed step.
    float deltaTime = 0.0f;
    // The physics step, seconds (0.02).
    float fixedDeltaTime = 0.02f;
    // Seconds of game time since the scene started.
    double time = 0.0;
    std::int64_t timeMicros = 0;
    // Frames run since the scene started; the first frame is 1.
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace Platform
