#pragma once
// MathExtentions: fractions of ranges and directions between objects (world
// space). The normalised forms give the zero vector for objects closer than
// 0.00001 units, so callers never divide by zero.
#include <glm/glm.hpp>

#include "platform/scene/Transform.h"

namespace Vantor::Extensions {

class MathExtentions {
public:
    MathExtentions() = delete;

    static constexpr float MinDirectionLength = 0.00001f;

    // (value - min) / (max - min): a fraction, not clamped, not in percent.
    static float GetPercentOfValueInRange(float value, float min, float max) {
        return (value - min) / (max - min);
    }

    static glm::vec3 GetDirection(const Platform::Transform& from, const Platform::Transform& to) {
        return to.Position() - from.Position();
    }
    static glm::vec3 GetDirectionNormalized(const Platform::Transform& from,
                                            const Platform::Transform& to) {
        return NormalizedOrZero(GetDirection(from, to));
    }
    // GetDirection with y set to 0 (not normalised).
    static glm::vec3 GetDirectionIgnoreY(const Platform::Transform& from,
                                         const Platform::Transform& to) {
        glm::vec3 d = GetDirection(from, to);
        d.y = 0.0f;
        return d;
    }
    static glm::vec3 GetDirectionNormalizedIgnoreY(const Platform::Transform& from,
                                                   const Platform::Transform& to) {
        return NormalizedOrZero(GetDirectionIgnoreY(from, to));
    }

private:
    static glm::vec3 NormalizedOrZero(glm::vec3 v) {
        float length = glm::length(v);
        return length > MinDirectionLength ? v / length : glm::vec3(0.0f);
    }
};

}  // namespace Vantor::Extensions
