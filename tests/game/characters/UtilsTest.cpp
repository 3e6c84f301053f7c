// The weighted choice behind every chance roll of the AI.
#include <gtest/gtest.h>

#include <vector>

#include "characters/ai/Utils.h"
#include "platform/services/Random.h"

namespace Arena {
namespace {

struct ChooseCase {
    std::vector<float> probs;
    float draw;
    float expected;
};

class UtilsChooseTest : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(UtilsChooseTest, WalksTheWeightsWithAStrictComparison) {
    const ChooseCase& c = GetParam();
    EXPECT_EQ(Utils::ChooseWithDraw(c.probs, c.draw), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Draws, UtilsChooseTest,
                         ::testing::Values(
                             // Below 0.7 of the total: the first weight.
                             ChooseCase{{70, 30}, 0.0f, 0}, ChooseCase{{70, 30}, 0.69f, 0},
                             // The point 70 is not strictly below 70: the second.
                             ChooseCase{{70, 30}, 0.7f, 1}, ChooseCase{{70, 30}, 0.95f, 1},
                             // A draw of exactly 1 falls past every weight: the last index.
                             ChooseCase{{70, 30}, 1.0f, 1},
                             // No weight at all: nothing is strictly below 0, the last index.
                             ChooseCase{{0, 0}, 0.0f, 1}, ChooseCase{{0, 0}, 1.0f, 1},
                             // A certain first choice still gives the last index on a draw of 1.
                             ChooseCase{{100, 0}, 0.0f, 0}, ChooseCase{{100, 0}, 0.9999f, 0},
                             ChooseCase{{100, 0}, 1.0f, 1},
                             // A zero weight in front is skipped even at the very start.
                             ChooseCase{{0, 50}, 0.0f, 1},
                             // Three weights: the middle one from a third of the way.
                             ChooseCase{{1, 1, 1}, 0.5f, 1}, ChooseCase{{1, 1, 1}, 0.34f, 1},
                             ChooseCase{{1, 1, 1}, 0.3f, 0},
                             // Nothing to choose from.
                             ChooseCase{{}, 0.5f, -1}, ChooseCase{{}, 1.0f, -1}));

TEST(UtilsChoose, DrawsFromTheSeededGenerator) {
    std::vector<float> weights{70, 30};
    Platform::Random::Seed(5);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Utils::Choose(weights));
    Platform::Random::Seed(5);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Utils::Choose(weights), first[static_cast<std::size_t>(i)]) << i;
    Platform::Random::Seed(5);
    int zeros = 0;
    for (int i = 0; i < 1000; ++i) zeros += Utils::Choose(weights) == 0.0f;
    EXPECT_NEAR(zeros, 700, 60) << "about seven draws in ten give index 0";
    Platform::Random::Seed(Platform::Random::DefaultSeed);
}

}  // namespace
}  // namespace Arena
