/*
 * Steps the first scene of a list for a set number of 1/60 s frames and turns the outcome into an
 * exit status. Each frame opens the input, lets the autopilot act on the current scene and then
 * advances the scenes. An asset error, at the first load or in a later frame, is logged problem by
 * problem and ends the run with 1.
 */
#include "app/HeadlessHost.h"

#include <cstdio>

#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/SceneList.h"

namespace Arena::App {

int RunHeadless(const HeadlessOptions& options) {
    constexpr float FrameTime = 1.0f / 60.0f;
    Platform::SceneList scenes(options.scenes);
    try {
        scenes.Load(0);
    } catch (const Platform::AssetError& error) {
        for (const auto& problem : error.Problems()) Platform::Log::Error("scenes", "{}", problem);
        return 1;
    }
    // Nobody sits at a headless game: the autopilot plays, through the same
    // input a person's mouse feeds.
    Platform::Input::Reset();
    // Nothing is drawn: effects that only show are not simulated.
    Platform::EffectsUndrawn undrawn;
    Autopilot autopilot;
    for (int frame = 0; frame < options.frames; ++frame) {
        try {
            Platform::Input::BeginFrame();
            if (Platform::Scene* scene = scenes.Current()) autopilot.Step(*scene);
            scenes.Frame(FrameTime);
        } catch (const Platform::AssetError& error) {
            for (const auto& problem : error.Problems())
                Platform::Log::Error("scenes", "{}", problem);
            return 1;
        }
    }
    // Goes before the count is read, so an error logged while the scenes quit still makes the
    // status 1.
    scenes.NotifyApplicationQuit();
    int errors = Platform::Log::ErrorCount();
    std::printf("headless: %d frames, %d scene loads, %d errors\n", options.frames,
                scenes.LoadCount(), errors);
    return errors == 0 ? 0 : 1;
}

}  // namespace Arena::App
