// Facing along the stick: fixed world axes, at once, whatever the stick's object.
#include <gtest/gtest.h>

#include "game/player/PlayerFixture.h"
#include "player/PlayerRotateSystem.h"

namespace Arena::PlayerTest {
namespace {

// Sets a stick, runs one frame and compares the character's forward vector with the expected
// direction. The turning system runs here without the walking system, and the stick goes into the
// match data directly because the scene has no game screen to supply it. The later tests change
// one condition at a time: the stick at rest, its object inactive, or another character as the
// player.
class PlayerRotateSystemTest : public PlayerScene {
protected:
    void SetUp() override {
        PlayerScene::SetUp();
        AddSystem<PlayerRotateSystem>(*game, "Rotate");
        joystick = &MakeJoystick();
        EnterGame();
        // Assigned once the game has been entered and before the first frame that a test runs.
        Data().Joystick = joystick;
    }
    static glm::vec3 Facing(const UnitBase& unit) { return unit.GetTransform().Forward(); }

    Platform::Joystick* joystick = nullptr;
};

struct StickCase {
    glm::vec2 stick;
    glm::vec3 facing;
};

class StickFacingTest : public PlayerRotateSystemTest,
                        public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickFacingTest, TheCharacterFacesTheStickAtOnce) {
    joystick->SetKeyboardDirection(GetParam().stick);
    Frame();
    glm::vec3 f = Facing(*player);
    EXPECT_NEAR(f.x, GetParam().facing.x, 1e-5f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    EXPECT_NEAR(f.z, GetParam().facing.z, 1e-5f);
}

// Facing is the normalized stick, with stick y taken as world z: {0.6, 0.6} has length 0.8485, and
// 0.6 / 0.8485 gives 0.7071 on both axes.
INSTANTIATE_TEST_SUITE_P(Directions, StickFacingTest,
                         ::testing::Values(StickCase{{0.5f, 0.0f}, {1, 0, 0}},
                                           StickCase{{0.0f, -1.0f}, {0, 0, -1}},
                                           StickCase{{-1.0f, 0.0f}, {-1, 0, 0}},
                                           StickCase{{0.6f, 0.6f}, {0.70710678f, 0, 0.70710678f}}));

TEST_F(PlayerRotateSystemTest, AStickAtRestLeavesTheFacingAsItWas) {
    joystick->SetKeyboardDirection({1, 0});
    Frame();
    // The character already faces +x, away from its starting +z, so staying at +x shows that the
    // facing is kept and not reset.
    joystick->SetKeyboardDirection({0, 0});
    Frame();
    EXPECT_NEAR(Facing(*player).x, 1.0f, 1e-5f);
}

TEST_F(PlayerRotateSystemTest, AnInactiveStickStillTurnsTheCharacter) {
    joystick->GetSceneObject().SetActive(false);
    // A deflection reported by the inactive control.
    joystick->SetKeyboardDirection({0, -1});
    Frame();
    EXPECT_NEAR(Facing(*player).z, -1.0f, 1e-5f);
}

TEST_F(PlayerRotateSystemTest, ControlPassesToTheNewCharacterOnTheNextFrame) {
    UnitBase& next = TeamMate({4, 0, 0});
    joystick->SetKeyboardDirection({1, 0});
    Frame();
    Data().Player = &next;
    // The opposite direction tells the two characters apart: the new one must turn to -x while the
    // old one stays at +x.
    joystick->SetKeyboardDirection({-1, 0});
    Frame();
    EXPECT_NEAR(Facing(next).x, -1.0f, 1e-5f);
    EXPECT_NEAR(Facing(*player).x, 1.0f, 1e-5f) << "the old character is left alone";
}

}  // namespace
}  // namespace Arena::PlayerTest
