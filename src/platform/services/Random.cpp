#include "platform/services/Random.h"

#include <algorithm>

// The float mapping must round the same way everywhere: no fused
// multiply-add (clang contracts a*b+c within one expression by default).
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace Platform {
namespace {

// Any fixed odd increment would do; this one is ours forever, since changing
// it changes every seeded sequence.
constexpr std::uint64_t Stream = 0x0A02BDBF7BB3C0A7ULL;

constinit Pcg32 generator{Random::DefaultSeed, Stream};

}  // namespace

void Random::Seed(std::uint64_t seed) {
    generator = Pcg32(seed, Stream);
}

std::uint32_t Random::NextUInt32() {
    return generator.Next();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Lemire's multiply-and-reject: unbiased, integer only, so portable.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    std::uint64_t product = static_cast<std::uint64_t>(generator.Next()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(generator.Next()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(product >> 32));
}

float Random::Value() {
    // 24 random bits divided by 2^24 - 1: exact conversion, one correctly
    // rounded division, and 0 and 1 both reachable.
    constexpr float Largest = 16777215.0f;
    return static_cast<float>(generator.Next() >> 8) / Largest;
}

float Random::Range(float min, float max) {
    const float t = Value();
    // Separate statements so no compiler fuses them into one rounding.
    const float span = max - min;
    const float offset = span * t;
    const float value = min + offset;
    // Rounding can step one ulp past an end; the promise is a closed range.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

}  // namespace Platform
