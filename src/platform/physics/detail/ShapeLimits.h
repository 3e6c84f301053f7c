#pragma once
// Shared checks for collider sizes.
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace Platform::detail {

// Objects are often scaled to 0 and tweened up (a spawner appearing); Bullet
// needs a positive extent, so scaled sizes never go below this, world units.
inline constexpr float MinShapeExtent = 1e-4f;

inline float ScaledExtent(float value, float scale) { return std::max(value * std::abs(scale), MinShapeExtent); }
inline float LargestAxis(const glm::vec3& scale) {
    return std::max(std::abs(scale.x), std::max(std::abs(scale.y), std::abs(scale.z)));
}
inline bool Positive(float value) { return value > 0.0f && std::isfinite(value); }

}  // namespace Platform::detail
