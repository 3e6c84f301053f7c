#pragma once
// The rotation that takes a joint frame's X axis to `primary` and its Y
// axis as close to `secondary` as an orthonormal frame allows.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform::detail {

inline glm::quat FrameFromAxes(glm::vec3 primary, glm::vec3 secondary) {
    if (glm::length(primary) < 1e-6f) primary = glm::vec3(1, 0, 0);
    glm::vec3 x = glm::normalize(primary);
    glm::vec3 y = secondary - x * glm::dot(secondary, x);
    if (glm::length(y) < 1e-6f) {
        // The secondary axis is parallel: any perpendicular will do.
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        y = y - x * glm::dot(y, x);
    }
    y = glm::normalize(y);
    glm::vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace Platform::detail
