/*
 * Pins down the random service in two layers: the raw Pcg32 generator against known outputs, and
 * the static Random functions that turn a seed into integers, floats and raw words. Those
 * functions share one generator state, so each test that uses them calls Random::Seed first;
 * without it the results would depend on what ran earlier. Fixed seeds also make the statistical
 * bounds repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/services/Random.h"

namespace Platform {
namespace {

TEST(RandomTest, GeneratorIsThePcg32Reference) {
    // First outputs of the reference pcg32_srandom_r(&rng, 42, 54).
    Pcg32 pcg(42, 54);
    const std::array<std::uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                   0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t value : expected) EXPECT_EQ(pcg.Next(), value);
}

// One draw of each kind, as a match would make them.
std::vector<std::uint32_t> Draws(std::uint64_t seed) {
    // Restarts the shared generator, so two calls with equal seeds must return equal vectors.
    // Floats are stored as their bit patterns, which makes the comparison exact.
    Random::Seed(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<std::uint32_t>(Random::Range(0, 1000)));
        out.push_back(std::bit_cast<std::uint32_t>(Random::Range(-5.0f, 5.0f)));
        out.push_back(std::bit_cast<std::uint32_t>(Random::Value()));
        out.push_back(Random::NextUInt32());
    }
    return out;
}

TEST(RandomTest, SameSeedReplaysTheSameSequenceBitForBit) {
    EXPECT_EQ(Draws(12345), Draws(12345));
    EXPECT_NE(Draws(12345), Draws(12346));
}

TEST(RandomTest, SeededSequenceNeverChanges) {
    // Pinned values, worked out apart from this code from the PCG32 reference
    // and the documented mappings. A change here breaks the replay of every
    // recorded seed, so it must be deliberate.
    Random::Seed(2024);
    // A braced list is evaluated left to right, so the four draws happen in a fixed order; plain
    // function arguments would not promise that.
    const std::vector<int> ints = {Random::Range(0, 100), Random::Range(0, 100),
                                   Random::Range(-50, 50), Random::Range(1, 7)};
    const float f1 = Random::Range(0.0f, 10.0f);
    const float f2 = Random::Value();
    EXPECT_EQ(ints, (std::vector<int>{57, 31, 40, 6}));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f1), 1088588233u);  // 7.0793195f
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f2), 1039091185u);  // 0.11683262f
}

TEST(RandomTest, IntegerRangeExcludesMaxAndCoversTheRest) {
    Random::Seed(1);
    std::array<int, 7> seen{};
    for (int i = 0; i < 7000; ++i) {
        const int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        // Shifts -3..3 to the indexes 0..6; the assertions above stop the test before a bad index
        // is used.
        ++seen[v + 3];
    }
    // 7000 draws over 7 values average 1000 each, so the bounds allow 150 either way.
    for (int count : seen) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

TEST(RandomTest, IntegerRangeEdges) {
    Random::Seed(2);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Random::Range(5, 5), 5);
        EXPECT_EQ(Random::Range(5, 3), 5);
        EXPECT_EQ(Random::Range(9, 10), 9);
        // The span is 4294967295, too wide for a signed int.
        const int wide = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::Seed(3);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = Random::Range(0.1f, 0.3f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LE(r, 0.3f);
        const float reversed = Random::Range(2.0f, -1.0f);
        ASSERT_GE(reversed, -1.0f);
        ASSERT_LE(reversed, 2.0f);
    }
    EXPECT_LT(lowest, 0.0001f);
    EXPECT_GT(highest, 0.9999f);
    EXPECT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
}

}  // namespace
}  // namespace Platform
