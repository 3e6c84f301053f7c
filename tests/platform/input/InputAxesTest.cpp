/*
 * Feeds keys and mouse movement into the static Input state and checks the axes read from it, the
 * warning for an unknown axis name, and what a reset leaves alone.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestSupport.h"

using namespace Platform;

namespace {

struct AxisCase {
    std::vector<SDL_Scancode> held;
    float horizontal, vertical;
};

// Input is shared by the whole process, so a key left held by one case would show up in the next
// without these resets.
struct InputAxes : ::testing::TestWithParam<AxisCase> {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_P(InputAxes, KeysGiveTheHorizontalAndVerticalAxes) {
    // The frame is begun before its events arrive, and the axes are then read within that same
    // frame.
    Input::BeginFrame();
    for (SDL_Scancode key : GetParam().held) Input::KeyDown(key);
    EXPECT_EQ(Input::GetAxis("Horizontal"), GetParam().horizontal);
    EXPECT_EQ(Input::GetAxis("Vertical"), GetParam().vertical);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputAxes,
    ::testing::Values(AxisCase{{}, 0, 0}, AxisCase{{SDL_SCANCODE_D}, 1, 0},
                      AxisCase{{SDL_SCANCODE_LEFT}, -1, 0}, AxisCase{{SDL_SCANCODE_W}, 0, 1},
                      AxisCase{{SDL_SCANCODE_DOWN}, 0, -1},
                      AxisCase{{SDL_SCANCODE_A, SDL_SCANCODE_D}, 0, 0},   // both cancel
                      AxisCase{{SDL_SCANCODE_W, SDL_SCANCODE_UP}, 0, 1},  // not 2
                      AxisCase{{SDL_SCANCODE_S, SDL_SCANCODE_RIGHT}, 1, -1}));

TEST(InputMouseAxes, TheFramesMouseMovementIsSummedAndGoneNextFrame) {
    Input::Reset();
    Input::BeginFrame();
    Input::MouseMotion({12, -4});
    Input::MouseMotion({8, 0});
    // The movements add up to (20, -4) and are scaled by 0.1. The vertical sign is turned round
    // because screen y grows downwards, so -4 reads as 0.4.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.4f) << "up is positive";
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST(InputUnknownAxis, ReadsZeroWithOneWarning) {
    TestSupport::LogCapture log;
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    // Game code may read an axis every frame, so the second read must not log again.
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.find("no input axis \"Jump\"") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST(InputPointerLock, AResetKeepsTheGamesRequest) {
    Input::SetPointerLocked(true);
    Input::Reset();  // the window lost focus
    EXPECT_TRUE(Input::PointerLocked());
    // The lock request survives Reset, so it has to be withdrawn by hand before other tests run.
    Input::SetPointerLocked(false);
}

}  // namespace
