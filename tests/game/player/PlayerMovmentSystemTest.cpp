// Walking with the stick: speed in proportion to the deflection along fixed
// world axes, "Move" 0 or 1, nothing while the stick's object is hidden.
#include <gtest/gtest.h>

#include "flow/GameUIScreen.h"
#include "game/player/PlayerFixture.h"
#include "platform/animation/Animator.h"
#include "player/PlayerMovmentSystem.h"
#include "player/PlayerRotateSystem.h"

namespace Arena::PlayerTest {
namespace {

// Walks a character with a scripted stick and checks its displacement, its facing and the "Move"
// float on its animator. SetUp builds a game screen that holds the joystick, adds the walking and
// turning systems and then enters the game, so the stick reaches the match data through the
// screen. Walk sets the stick, runs frames and returns the displacement, which the tests compare
// with speed times elapsed time.
class PlayerMovmentSystemTest : public PlayerScene {
protected:
    void SetUp() override {
        PlayerScene::SetUp();
        // The game screen, opened with the battle state, holding the stick.
        // Built inactive: the screen reads its settings when it is created.
        Platform::SceneObject& screenObject = scene.CreateObject("GameScreen", &ui->GetTransform());
        screenObject.SetActive(false);
        Platform::SceneObject& content =
            scene.CreateObject("Content", &screenObject.GetTransform());
        Platform::SceneObject& stick = scene.CreateObject("Joystick", &content.GetTransform());
        stick.AddComponent<Platform::RectTransform>();
        joystick = &stick.AddComponent<Platform::Joystick>();
        auto& screen = screenObject.AddComponent<GameUIScreen>();
        screen.shouldOpenWithState = true;
        screen.statesToOpenWith = {VantorTest::GameStateID::Game};
        screen.Joystick = joystick;
        screenObject.SetActive(true);
        AddSystem<PlayerMovmentSystem>(*game, "Movment");
        AddSystem<PlayerRotateSystem>(*game, "Rotate");
        // Speed 6 keeps the expected values round: a half deflection gives 3 units per second.
        config.PlayerMovmentSpeed = 6.0f;
        EnterGame();
    }

    // Holds the stick at `stick` for `frames` frames; returns how far the
    // player's character went.
    glm::vec3 Walk(glm::vec2 stick, int frames, UnitBase* unit = nullptr) {
        // Null stands for the fixture's player. The argument chooses whose displacement is
        // measured, not who is driven; Data().Player decides that.
        unit = unit ? unit : player;
        glm::vec3 from = unit->GetTransform().Position();
        for (int i = 0; i < frames; ++i) {
            joystick->SetKeyboardDirection(stick);
            Frame();
        }
        // The start was copied by value, so this is the net displacement, signed along each axis.
        return unit->GetTransform().Position() - from;
    }
    float Move(const UnitBase& unit) const { return unit.Animator->GetFloat("Move"); }
    static glm::vec3 Facing(const UnitBase& unit) { return unit.GetTransform().Forward(); }

    Platform::Joystick* joystick = nullptr;
};

// No line of this fixture writes Data().Joystick, so a match here means the opened screen supplied
// it.
TEST_F(PlayerMovmentSystemTest, TheGameScreensStickIsHandedToTheMatchData) {
    EXPECT_EQ(Data().Joystick.Get(), joystick);
}

struct WalkCase {
    const char* name;
    glm::vec2 stick;
    glm::vec3 velocity;  // world units per second at speed 6
    glm::vec3 facing;    // zero: unchanged from +z
    float move;
};

class StickWalkTest : public PlayerMovmentSystemTest,
                      public ::testing::WithParamInterface<WalkCase> {};

TEST_P(StickWalkTest, TheCharacterWalksAndFacesAlongTheStick) {
    const WalkCase& c = GetParam();
    constexpr int Frames = 30;
    glm::vec3 moved = Walk(c.stick, Frames);
    // Velocity times elapsed seconds: "half right" expects 3 * 30 * FrameTime along x.
    glm::vec3 expected = c.velocity * (Frames * FrameTime);
    EXPECT_NEAR(moved.x, expected.x, 1e-3f) << c.name;
    EXPECT_NEAR(moved.z, expected.z, 1e-3f) << c.name;
    EXPECT_FLOAT_EQ(Move(*player), c.move) << c.name;
    glm::vec3 f = Facing(*player);
    // A zero vector is no direction, so the table uses it for a character that keeps its starting
    // +z.
    glm::vec3 facing = c.facing == glm::vec3(0.0f) ? glm::vec3(0, 0, 1) : c.facing;
    EXPECT_NEAR(f.x, facing.x, 1e-5f) << c.name;
    EXPECT_NEAR(f.z, facing.z, 1e-5f) << c.name;
}

// Half right walks at 0.5 * 6 = 3 but faces the full unit vector (1, 0, 0) with "Move" at 1: the
// size of the deflection changes the speed alone.
INSTANTIATE_TEST_SUITE_P(
    Sticks, StickWalkTest,
    ::testing::Values(WalkCase{"at rest", {0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},
                      WalkCase{"half right", {0.5f, 0}, {3, 0, 0}, {1, 0, 0}, 1.0f},
                      WalkCase{"down", {0, -1}, {0, 0, -6}, {0, 0, -1}, 1.0f}));

TEST_F(PlayerMovmentSystemTest, AHiddenStickStillTurnsButDoesNotWalk) {
    Walk({1, 0}, 5);
    // Establishes "Move" at 1 first, so the 0 below shows a reset and not a value that was never
    // set.
    ASSERT_FLOAT_EQ(Move(*player), 1.0f);
    joystick->GetSceneObject().SetActive(false);
    glm::vec3 moved = Walk({0, -1}, 10);
    EXPECT_NEAR(glm::length(moved), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Move(*player), 0.0f);
    EXPECT_NEAR(Facing(*player).z, -1.0f, 1e-5f);
}

TEST_F(PlayerMovmentSystemTest, TheNextFrameDrivesANewPlayersCharacter) {
    UnitBase& next = TeamMate({5, 0, 5});
    Walk({1, 0}, 5);
    Data().Player = &next;
    // Taken after the five frames of walking, so a further step by the old character would show as
    // a difference.
    glm::vec3 oldAt = player->GetTransform().Position();
    glm::vec3 moved = Walk({0, 1}, 10, &next);
    EXPECT_NEAR(moved.z, 6.0f * 10 * FrameTime, 1e-3f);
    EXPECT_FLOAT_EQ(Move(next), 1.0f);
    EXPECT_NEAR(glm::length(player->GetTransform().Position() - oldAt), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace Arena::PlayerTest
