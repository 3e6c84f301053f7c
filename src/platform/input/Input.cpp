/*
 * Keeps the process-wide input state and turns raw events into per-frame edges. The feeding calls
 * compare each event with what is already held and raise a pressed, released, down or up flag only
 * on a real change; the reading calls just look at the result. BeginFrame has to run before a
 * frame's events, or the edges and mouse motion of the previous frame would carry over.
 */
#include "platform/input/Input.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/Log.h"

namespace Platform {
namespace {
// Guards the key arrays against out-of-range indices. SDL gives SDL_SCANCODE_UNKNOWN for a name it
// doesn't know, so such a key reads as not pressed.
bool Valid(SDL_Scancode key) {
    return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES;
}
SDL_Scancode FromName(std::string_view name) {
    // SDL wants a terminated string, which a string_view does not promise, hence the copy.
    return SDL_GetScancodeFromName(std::string(name).c_str());
}
}  // namespace

bool Input::GetKey(SDL_Scancode key) {
    return Valid(key) && state.held[key];
}
bool Input::GetKeyDown(SDL_Scancode key) {
    return Valid(key) && state.down[key];
}
bool Input::GetKeyUp(SDL_Scancode key) {
    return Valid(key) && state.up[key];
}
bool Input::GetKey(std::string_view name) {
    return GetKey(FromName(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(FromName(name));
}

// Held keys and buttons and the pointer position survive, as they last until an event changes
// them.
void Input::BeginFrame() {
    state.pointerPressed = false;
    state.pointerReleased = false;
    state.mouseMotion = glm::vec2(0.0f);
    std::fill(std::begin(state.down), std::end(state.down), false);
    std::fill(std::begin(state.up), std::end(state.up), false);
    // Ended touches stay listed for the frame they ended in. They must go before the loop below,
    // which would turn them into Stationary ones that never leave.
    std::erase_if(state.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : state.touches) t.phase = TouchPhase::Stationary;
}

void Input::PointerDown(glm::vec2 position) {
    state.pointerPosition = position;
    // A repeated down while held is no new press. A down and up within one frame leave both edge
    // flags set and held false.
    if (!state.pointerHeld) state.pointerPressed = true;
    state.pointerHeld = true;
}

void Input::PointerMove(glm::vec2 position) {
    state.pointerPosition = position;
}

void Input::PointerUp(glm::vec2 position) {
    state.pointerPosition = position;
    if (state.pointerHeld) state.pointerReleased = true;
    state.pointerHeld = false;
}

void Input::TouchEvent(std::int64_t id, glm::vec2 position, TouchPhase phase) {
    auto it = std::find_if(state.touches.begin(), state.touches.end(),
                           [id](const Touch& t) { return t.id == id; });
    if (it == state.touches.end()) {
        // An end for an unknown id has nothing to finish. Any other phase for one starts the touch
        // as Began, even a move.
        if (phase == TouchPhase::Ended) return;
        state.touches.push_back({id, position, TouchPhase::Began});
    } else {
        it->position = position;
        // A touch that began this frame reads as began until the next frame.
        if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
    }
}

void Input::KeyDown(SDL_Scancode key) {
    if (!Valid(key)) return;
    // Key repeat sends further downs while the key is held; only the first counts as down.
    if (!state.held[key]) state.down[key] = true;
    state.held[key] = true;
}

void Input::KeyUp(SDL_Scancode key) {
    if (!Valid(key)) return;
    if (state.held[key]) state.up[key] = true;
    state.held[key] = false;
}

void Input::Reset() {
    // Everything else is dropped without release edges: a key held before the reset reports no up,
    // and its late KeyUp is ignored because it no longer counts as held.
    const bool locked = state.pointerLocked;
    state = detail::InputState{};
    state.pointerLocked = locked;
}

float Input::GetAxis(std::string_view name) {
    auto keys = [](SDL_Scancode negative, SDL_Scancode altNegative, SDL_Scancode positive,
                   SDL_Scancode altPositive) {
        // Opposite keys cancel to 0, while both keys of one side still give 1, not 2.
        float value = 0.0f;
        if (state.held[negative] || state.held[altNegative]) value -= 1.0f;
        if (state.held[positive] || state.held[altPositive]) value += 1.0f;
        return value;
    };
    if (name == "Horizontal")
        return keys(SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT);
    if (name == "Vertical")
        return keys(SDL_SCANCODE_S, SDL_SCANCODE_DOWN, SDL_SCANCODE_W, SDL_SCANCODE_UP);
    if (name == "Mouse X") return state.mouseMotion.x * MouseAxisPerPixel;
    // Screen y grows downwards, so the sign flips: 10 pixels down read -1.
    if (name == "Mouse Y") return -state.mouseMotion.y * MouseAxisPerPixel;
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(std::string(name)).second)
        Log::Warning("input",
                     "no input axis \"{}\" (Horizontal, Vertical, Mouse X, Mouse Y); it reads 0",
                     name);
    return 0.0f;
}

}  // namespace Platform
