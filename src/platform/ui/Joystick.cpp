#include "platform/ui/Joystick.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"

namespace Platform {
namespace {

// -1, 0 or 1 for one axis: zero when the stick points within 22.5 degrees
// of the other axis, so the eight directions of a d-pad come out.
float SnapAxis(float axis, float other) {
    if (axis == 0.0f) return 0.0f;
    constexpr float Tan22_5 = 0.41421356f;
    if (std::abs(axis) < std::abs(other) * Tan22_5) return 0.0f;
    return axis > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

void Joystick::BeginDrag(glm::vec2 canvasPosition) {
    dragging = true;
    basePosition = canvasPosition;
    knobPosition = canvasPosition;
    Evaluate(glm::vec2(0.0f));
}

void Joystick::Drag(glm::vec2 canvasPosition) {
    if (!dragging) return;
    float range = std::max(handleRange * baseRadius, 1e-3f);
    glm::vec2 offset = canvasPosition - basePosition;
    if (glm::length(offset) > range) offset = glm::normalize(offset) * range;
    knobPosition = basePosition + offset;
    // Screen y points down; forward is up.
    Evaluate(glm::vec2(offset.x, -offset.y) / range);
}

void Joystick::EndDrag() {
    dragging = false;
    value = glm::vec2(0.0f);
}

void Joystick::SetKeyboardDirection(glm::vec2 direction) {
    if (dragging) return;
    if (glm::length(direction) > 1.0f) direction = glm::normalize(direction);
    Evaluate(direction);
}

void Joystick::OnDisable() {
    EndDrag();
}

void Joystick::Evaluate(glm::vec2 raw) {
    if (glm::length(raw) <= deadZone) raw = glm::vec2(0.0f);
    value = raw;
    if (snapX) value.x = SnapAxis(raw.x, raw.y);
    if (snapY) value.y = SnapAxis(raw.y, raw.x);
}

PLATFORM_REGISTER_COMPONENT(Joystick)

}  // namespace Platform
