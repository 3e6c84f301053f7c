#pragma once
// The input state of the current frame: the primary pointer (mouse or first
// finger), every touch, and the keyboard.
//
// One state for the process, like the screen: the window host feeds it from
// SDL events at the start of each frame (BeginFrame, then the events), tests
// feed it directly with the same calls. Positions are screen pixels, y down,
// (0, 0) at the top-left corner of the drawable.
#include <SDL_scancode.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

namespace detail {
struct InputState {
    bool pointerPressed = false;
    bool pointerReleased = false;
    bool pointerHeld = false;
    bool secondaryHeld = false;
    glm::vec2 pointerPosition{0.0f};
    std::vector<Touch> touches;
    bool held[SDL_NUM_SCANCODES] = {};
    bool down[SDL_NUM_SCANCODES] = {};
    bool up[SDL_NUM_SCANCODES] = {};
};
}  // namespace detail

class Input {
public:
    // --- Reading (game code, UI) ---
    // The primary pointer went down / up during this frame.
    static bool PointerPressed() { return state.pointerPressed; }
    static bool PointerReleased() { return state.pointerReleased; }
    static bool PointerHeld() { return state.pointerHeld; }
    // The secondary pointer button (the right mouse button) is down.
    static bool SecondaryPointerHeld() { return state.secondaryHeld; }
    static glm::vec2 PointerPosition() { return state.pointerPosition; }
    static const std::vector<Touch>& Touches() { return state.touches; }

    // Keys by SDL scancode, or by SDL's key name ("W", "Up", "Space").
    static bool GetKey(SDL_Scancode key);
    static bool GetKeyDown(SDL_Scancode key);
    static bool GetKeyUp(SDL_Scancode key);
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);

    // --- Feeding (window host, tests) ---
    // Clears the this-frame flags; call once before the frame's events.
    static void BeginFrame();
    static void PointerDown(glm::vec2 position);
    static void PointerMove(glm::vec2 position);
    static void PointerUp(glm::vec2 position);
    static void SecondaryPointer(bool held) { state.secondaryHeld = held; }
    static void TouchEvent(std::int64_t id, glm::vec2 position, TouchPhase phase);
    static void KeyDown(SDL_Scancode key);
    static void KeyUp(SDL_Scancode key);
    // Back to nothing held (focus loss, tests).
    static void Reset();

private:
    static inline detail::InputState state;
};

}  // namespace Platform
