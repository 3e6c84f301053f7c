#pragma once
// Random: the one seeded generator of the process. Every random pick of the
// game draws from it, so the same seed replays a match bit for bit.
//
// The numbers are the same on every platform, compiler and standard library:
// the generator is PCG32 (XSH RR, 64-bit state) and the mappings to ranges
// are our own integer and IEEE single-precision arithmetic, not the standard
// library's distributions, whose output differs between implementations.
// Main thread only.
#include <cstdint>

namespace Platform {

// PCG32 (O'Neill, pcg-random.org): 32-bit outputs from a 64-bit LCG state and
// a stream selector; seeded exactly as the reference pcg32_srandom_r.
class Pcg32 {
public:
    constexpr Pcg32(std::uint64_t seed, std::uint64_t stream) : increment((stream << 1u) | 1u) {
        Next();
        state += seed;
        Next();
    }

    constexpr std::uint32_t Next() {
        const std::uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rotation = static_cast<std::uint32_t>(old >> 59u);
        return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
    }

private:
    std::uint64_t state = 0;
    std::uint64_t increment;
};

class Random {
public:
    Random() = delete;

    // The seed in force until the first Seed call.
    static constexpr std::uint64_t DefaultSeed = 0x853C49E6748FEA9BULL;

    // Restarts the sequence: after Seed(s) the draws are the same every time.
    static void Seed(std::uint64_t seed);

    // Uniform integer in [min, max): max excluded. Returns min when max <= min.
    static int Range(int min, int max);

    // Uniform float in [min, max], both ends included (24 bits of
    // resolution). With min > max the result lies in [max, min].
    static float Range(float min, float max);

    // Uniform float in [0, 1], both ends included.
    static float Value();

    // The next raw 32-bit output of the generator.
    static std::uint32_t NextUInt32();
};

}  // namespace Platform
