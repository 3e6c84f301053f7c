/*
 * Supplies the names that text alignments are stored under and turns an alignment into the factors
 * DrawText places its lines by.
 */
#include "platform/ui/Text.h"

#include <array>

#include "platform/assets/TypeRegistry.h"

namespace Platform {

std::span<const EnumName> EnumNames(TextAlignment) {
    // Static, since the returned span points into it after the call.
    static constexpr std::array<EnumName, 9> names{{
        {0, "UpperLeft"},
        {1, "UpperCenter"},
        {2, "UpperRight"},
        {3, "MiddleLeft"},
        {4, "MiddleCenter"},
        {5, "MiddleRight"},
        {6, "LowerLeft"},
        {7, "LowerCenter"},
        {8, "LowerRight"},
    }};
    return names;
}

glm::vec2 Text::AlignmentFactors() const {
    // A number set in code outside the nine reads as MiddleCenter.
    auto index = static_cast<int>(alignment);
    if (index < 0 || index > 8) index = static_cast<int>(TextAlignment::MiddleCenter);
    // Counts on three enumerators per row: LowerLeft is 6, giving (0, 1).
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

PLATFORM_REGISTER_COMPONENT(Text)

}  // namespace Platform
