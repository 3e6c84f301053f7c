/*
 * Picks a weighted index by subtracting each weight in turn from a point along their sum.
 */
#include "characters/ai/Utils.h"

#include "platform/services/Random.h"

namespace Arena {

float Utils::Choose(std::span<const float> probs) {
    return ChooseWithDraw(probs, Platform::Random::Value());
}

float Utils::ChooseWithDraw(std::span<const float> probs, float u) {
    float total = 0.0f;
    for (float weight : probs) total += weight;
    // With weights 80 and 20, u = 0.9 gives point 90; subtracting 80 leaves 10, below 20, so index
    // 1.
    float point = total * u;
    for (std::size_t i = 0; i < probs.size(); ++i) {
        if (point < probs[i]) return static_cast<float>(i);
        point -= probs[i];
    }
    return static_cast<float>(probs.size()) - 1.0f;
}

}  // namespace Arena
