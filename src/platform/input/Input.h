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
    glm::vec2 mouseMotion{0.0f};
    bool pointerLocked = false;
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

    // A named input axis for this frame:
    //   "Horizontal"  -1 (A, Left) .. 1 (D, Right)
    //   "Vertical"    -1 (S, Down) .. 1 (W, Up)
    //   "Mouse X"     the mouse's horizontal movement this frame, a tenth of
    //                 a pixel per unit (10 pixels right read 1)
    //   "Mouse Y"     the same upwards
    // Any other name reads 0, with one warning per name.
    static float GetAxis(std::string_view name);
    static constexpr float MouseAxisPerPixel = 0.1f;

    // Pointer lock: while locked the pointer is hidden and held in the
    // window, and only its movement ("Mouse X") is read. A request; the
    // window host applies it (and drops it while the window is out of
    // focus). Headless it only records the wish.
    static void SetPointerLocked(bool locked) { state.pointerLocked = locked; }
    static bool PointerLocked() { return state.pointerLocked; }

    // --- Feeding (window host, tests) ---
    // Clears the this-frame flags; call once before the frame's events.
    static void BeginFrame();
    static void PointerDown(glm::vec2 position);
    static void PointerMove(glm::vec2 position);
    static void PointerUp(glm::vec2 position);
    // Relative mouse movement in pixels (y down), summed over the frame.
    static void MouseMotion(glm::vec2 delta) { state.mouseMotion += delta; }
    static void SecondaryPointer(bool held) { state.secondaryHeld = held; }
    static void TouchEvent(std::int64_t id, glm::vec2 position, TouchPhase phase);
    static void KeyDown(SDL_Scancode key);
    static void KeyUp(SDL_Scancode key);
    // Back to nothing held (focus loss, tests); a pointer lock stays asked for.
    static void Reset();

private:
    static inline detail::InputState state;
};

}  // namespace Platform
