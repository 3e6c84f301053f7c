#pragma once
// Autopilot: a player that plays the game the way a person does, for
// headless matches, soak runs and balance figures.
//
// It acts only through a person's inputs, fed into Platform::Input like the
// window host feeds a real mouse: a finger held on the joystick's area and
// dragged towards where it wants to go, the finger lifted to throw, a tap on
// the buttons of the screens. It reads only what a person sees: where the
// characters and balls are and their colours (teams), its own hand, the aim
// ring, the level's layout and which screen and buttons show.
//
// What it does:
//   - a Play, continue or next-level button shows: it taps it (after a
//     short look, as a person would);
//   - its hand is empty: it walks to the nearest ball of its team lying on a
//     spawner (or to the nearest spawner of its team while none lies free);
//   - it holds a ball: it walks towards the nearest standing enemy and lifts
//     the finger once the aim has a target within throwing range;
//   - the stick stops following its finger (it hid for a moment, as when
//     the player's character is hit and another of the team takes over):
//     it lifts the finger and presses again;
//   - whenever it has made no headway for a while (a wall, a corner, a
//     spawner whose ball is not back yet) it walks off to one side for a
//     moment and tries again.
// It draws no random numbers, so a seeded match replays exactly.
//
// Use: once per frame, after Input::BeginFrame and before the scene's frame:
//     Platform::Input::BeginFrame();
//     autopilot.Step(*scenes.Current());
//     scenes.Frame(dt);
// One autopilot may play any number of scenes in a row (it notices a reload).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/navigation/Navigation.h"

namespace Platform {
class Scene;
class SceneObject;
class Joystick;
class Button;
}  // namespace Platform

namespace Arena {
class UnitBase;
class BallBase;
class BallSpawner;
class LobbyUIScreen;
class FinishUIWindow;
class Tutorial;
}  // namespace Arena

namespace Arena::App {

class Autopilot {
public:
    // Seconds a button is looked at before it is tapped.
    static constexpr double ReactionTime = 0.4;
    // Lifts the finger only for targets this close, world units (a ball
    // flies 9 units a second for 4 seconds, but a far target walks away).
    static constexpr float ThrowRange = 11.0f;
    // No headway of this many units for StuckTime seconds counts as stuck.
    static constexpr float MinHeadway = 0.4f;
    static constexpr double StuckTime = 1.0;
    // How long one sidestep lasts, seconds.
    static constexpr double SidestepTime = 0.8;

    // What it has done so far, for reports and tests.
    struct Counts {
        int buttonTaps = 0;
        int throws = 0;
        int sidesteps = 0;
    };
    const Counts& GetCounts() const { return counts; }

    // Makes the room of the lists below, so that the battle's first frames
    // with more balls or a longer path than before do not grow them.
    Autopilot();

    void Step(Platform::Scene& scene);

private:
    void TapButtons(Platform::Scene& scene, double now);
    void Play(Platform::Scene& scene, Platform::Joystick& joystick, UnitBase& me, double now);
    // The way to walk to `goal`: along the level's paths, or sideways while
    // getting unstuck.
    glm::vec2 WayTo(Platform::Scene& scene, const UnitBase& me, const glm::vec3& goal, double now);
    void Steer(Platform::Joystick& joystick, glm::vec2 direction);
    void LiftFinger();
    void Reset();
    Platform::Button* ProceedButton(Platform::Scene& scene);
    BallBase* NearestLyingBall(Platform::Scene& scene, const glm::vec3& from, std::int32_t team);
    BallSpawner* NearestSpawner(Platform::Scene& scene, const glm::vec3& from, std::int32_t team);
    UnitBase* NearestEnemy(Platform::Scene& scene, const UnitBase& me);

    const Platform::Scene* scene = nullptr;
    double lastStepAt = 0.0;
    bool fingerDown = false;
    glm::vec2 pressPoint{0.0f};
    Platform::Ref<Platform::Button> seenButton;
    double buttonSeenAt = 0.0;
    double lastThrowAt = -1.0;

    // Headway: where it stood when the current check began.
    glm::vec3 checkFrom{0.0f};
    double checkStartedAt = 0.0;
    double sidestepUntil = -1.0;
    glm::vec2 sidestep{0.0f};
    int sidestepCount = 0;
    Counts counts;

    // Lists it looks through every frame, kept so that a frame allocates
    // nothing once they have grown.
    std::vector<LobbyUIScreen*> lobbies;
    std::vector<FinishUIWindow*> windows;
    std::vector<Tutorial*> tutorials;
    std::vector<BallBase*> balls;
    std::vector<BallSpawner*> spawners;
    std::vector<UnitBase*> units;
    Platform::NavMeshPath path;
    // A level's balls and spawners, and the turning points of a path.
    static constexpr std::size_t ReservedFound = 128;
    static constexpr std::size_t ReservedCorners = 64;
};

}  // namespace Arena::App
