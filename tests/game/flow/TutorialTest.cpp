// The tutorial's guidance: the movement hint, the arrow above the spawner or
// the enemy, and the completion once the player's team has won one over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "balls/BallSpawnerSystem.h"
#include "characters/UnitBase.h"
#include "flow/Level.h"
#include "flow/Tutorial.h"
#include "framework/FrameworkFixture.h"
#include "platform/assets/Resources.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"

namespace Arena {
namespace {

using Vantor::GameStateID;

// Builds a small battle scene in code and steps it frame by frame, checking what the tutorial
// shows, where its arrow stands and what it saves. SetUp wires the tutorial to plain scene objects
// and launches straight into the Game state. Each test then calls StartTutorial once, which adds
// the two characters and fills the shared game data, and only then places the level and moves the
// stick. From there the tests change that data directly, such as the ball in hand or a team's
// list, and run a frame for the tutorial to react.
class InGameTutorialTest : public VantorTest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        // The hub is static and outlives a scene, so it is cleared before each test and again in
        // TearDown; otherwise one test's signals could reach the next.
        Platform::SignalHub::ForgetAll();
        Platform::SceneObject& holder = scene.CreateObject("Tutorial");
        // Kept inactive until the last line of SetUp, so the tutorial becomes active only once all
        // its references are set.
        holder.SetActive(false);
        tutorial = &holder.AddComponent<Tutorial>();
        tutorial->Arrow = &scene.CreateObject("Arrow").GetTransform();
        tutorial->TutorialScreen = &Hidden("Overlay");
        // The hint, the completion text and the button are children of the overlay, so they can be
        // seen only while the overlay is active too.
        tutorial->TutorialInputStep = &Hidden("Hint", tutorial->TutorialScreen.Get());
        tutorial->CompletedText = &Hidden("Completed", tutorial->TutorialScreen.Get());
        Platform::Transform& button = Hidden("Next", tutorial->TutorialScreen.Get());
        button.GetSceneObject().AddComponent<Platform::RectTransform>();
        button.GetSceneObject().AddComponent<Platform::Image>();
        nextButton = &button.GetSceneObject().AddComponent<Platform::Button>();
        tutorial->NextLevelButton = &button;

        joystick = &scene.CreateObject("Joystick").AddComponent<Platform::Joystick>();
        levelObject = &scene.CreateObject("Level");
        // Inactive and not yet in the game data: for the tutorial there is no level until
        // PlaceLevel does both.
        levelObject->SetActive(false);
        levelObject->AddComponent<Level>();

        Platform::Template* spawnerTemplate =
            Platform::Resources::Load<Platform::Template>("Templates/BallSpawner");
        // The spawner at x = 5, the player at the origin and the enemy at z = 8 stand apart, so
        // the arrow's position tells which one it points at.
        spawner = scene.Instantiate(*spawnerTemplate, {5, 0, 0}, glm::quat(1, 0, 0, 0))
                      .GetComponent<BallSpawner>();
        AddSystem<BallSpawnerSystem>(AddState(GameStateID::Game));
        stateInstaller->SetLaunchStates({GameStateID::Game});
        holder.SetActive(true);
    }
    void TearDown() override { Platform::SignalHub::ForgetAll(); }

    Platform::Transform& Hidden(const std::string& name, Platform::Transform* parent = nullptr) {
        Platform::SceneObject& object = scene.CreateObject(name, parent);
        object.SetActive(false);
        return object.GetTransform();
    }

    // The player (team 0) and one enemy (team 1), registered as the
    // spawning does; `done` is the stored TutorialCompleted.
    void StartTutorial(bool done = false) {
        Platform::Template* unitTemplate =
            Platform::Resources::Load<Platform::Template>("Templates/Unit");
        player = scene.Instantiate(*unitTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0))
                     .GetComponent<UnitBase>();
        enemy = scene.Instantiate(*unitTemplate, {0, 0, 8}, glm::quat(1, 0, 0, 0))
                    .GetComponent<UnitBase>();
        enemy->SetTeamID(1);
        // The game data is filled after the start but before the first Frame call of a test, so
        // the tutorial's first such frame sees the stored flag and both teams.
        Start();
        GameData& game = *bootstrap->GameData();
        bootstrap->PlayerData()->TutorialCompleted = done;
        game.Player = player;
        game.Joystick = joystick;
        game.UnitBases = {player, enemy};
        game.UnitsInTeam[0] = {player};
        game.UnitsInTeam[1] = {enemy};
    }
    // Runs frames for `seconds` of game time.
    void Play(double seconds) {
        // The small margin absorbs rounding in the sum: with steps of 0.1, ten additions give
        // slightly less than 1.0, and Play(1.0) would run an eleventh frame without it.
        for (double t = 0; t < seconds - 1e-6; t += FrameTime) Frame();
    }
    void PlaceLevel() {
        levelObject->SetActive(true);
        bootstrap->GameData()->Level = levelObject->GetComponent<Level>();
    }
    void MoveStick() { joystick->SetKeyboardDirection({1.0f, 0.0f}); }
    // Leaves the tutorial at its arrow stage: 0.2 seconds bring up the hint, the stick moves, and
    // 1.1 seconds outlast the one second the hint stays on. The stick is then centred, so later
    // frames run without input.
    void PastTheHint() {
        PlaceLevel();
        Play(0.2);
        MoveStick();
        Play(1.1);
        joystick->SetKeyboardDirection({0.0f, 0.0f});
    }
    // Reads the object's own flag only, so a child of a hidden overlay still counts as shown.
    static bool Shown(const Platform::Ref<Platform::Transform>& t) {
        return t->GetSceneObject().ActiveSelf();
    }
    glm::vec3 Above(const Platform::Component& c) const {
        return c.GetTransform().Position() + glm::vec3(0, Tutorial::ArrowHeight, 0);
    }

    Tutorial* tutorial = nullptr;
    Platform::Button* nextButton = nullptr;
    Platform::Joystick* joystick = nullptr;
    Platform::SceneObject* levelObject = nullptr;
    BallSpawner* spawner = nullptr;
    UnitBase* player = nullptr;
    UnitBase* enemy = nullptr;
};

TEST_F(InGameTutorialTest, AlreadyDoneItShowsNothingAndLeavesTheMatchAlone) {
    StartTutorial(true);
    PlaceLevel();
    const glm::vec3 arrowAt = tutorial->Arrow->Position();
    MoveStick();
    // Longer than the hint's one second after a stick move, so every step would have had time to
    // show.
    Play(3.0);
    EXPECT_FALSE(Shown(tutorial->TutorialScreen));
    EXPECT_FALSE(Shown(tutorial->TutorialInputStep));
    EXPECT_EQ(tutorial->Arrow->Position(), arrowAt);
    EXPECT_FALSE(Platform::Preferences::HasKey("SkipLobbySave"));
}

TEST_F(InGameTutorialTest, TheHintWaitsForTheLevelThenForTheStickAndStaysASecondMore) {
    StartTutorial();
    Play(0.5);
    EXPECT_FALSE(Shown(tutorial->TutorialScreen)) << "no level placed yet";
    PlaceLevel();
    Frame();
    EXPECT_TRUE(Shown(tutorial->TutorialScreen));
    EXPECT_TRUE(Shown(tutorial->TutorialInputStep));
    Play(3.0);
    EXPECT_TRUE(Shown(tutorial->TutorialInputStep)) << "a player who never moves keeps the hint";
    MoveStick();
    // 0.9 seconds and then 0.2 more put the two checks on either side of the one-second delay.
    Play(0.9);
    EXPECT_TRUE(Shown(tutorial->TutorialInputStep))
        << "the hint stays a second after the stick moved";
    Play(0.2);
    EXPECT_FALSE(Shown(tutorial->TutorialInputStep));
    EXPECT_TRUE(Shown(tutorial->TutorialScreen)) << "the overlay stays";
}

TEST_F(InGameTutorialTest, TheArrowPointsAtTheSpawnerWhileTheHandIsEmptyAndAtTheEnemyWithABall) {
    StartTutorial();
    PastTheHint();
    Frame();
    EXPECT_EQ(tutorial->Arrow->Position(), Above(*spawner));
    ASSERT_TRUE(spawner->BallSlot) << "an empty spawner gets its ball at once";

    // Picked up: the arrow moves above the enemy at the end of that frame.
    player->BallInHand = spawner->BallSlot;
    // The slot is emptied by hand, as no pickup code runs here; the check at the end of the test
    // then proves a refill.
    spawner->BallSlot.Reset();
    Frame();
    EXPECT_EQ(tutorial->Arrow->Position(), Above(*enemy));
    // A new place, off the line between player and enemy, shows that the position is read again
    // each frame and not kept from the first one.
    enemy->GetTransform().SetPosition({-3, 0, 6});
    Frame();
    EXPECT_EQ(tutorial->Arrow->Position(), Above(*enemy)) << "the arrow follows the enemy";

    // Thrown: back above the spawner, which is filled again at once.
    player->BallInHand.Reset();
    Frame();
    EXPECT_EQ(tutorial->Arrow->Position(), Above(*spawner));
    EXPECT_TRUE(spawner->BallSlot);
}

TEST_F(InGameTutorialTest, AnyCharacterJoiningTeamZeroCompletesTheTutorial) {
    StartTutorial();
    PastTheHint();
    Frame();
    // Not the enemy the arrow points at: any newcomer to team 0 counts.
    Platform::Template* unitTemplate =
        Platform::Resources::Load<Platform::Template>("Templates/Unit");
    UnitBase* other = scene.Instantiate(*unitTemplate).GetComponent<UnitBase>();
    // The list grows from one entry to two. The newcomer's own team ID is left as the template has
    // it, so it is the list that counts.
    bootstrap->GameData()->UnitsInTeam[0].push_back(other);
    EXPECT_FALSE(bootstrap->PlayerData()->TutorialCompleted)
        << "completion comes at the end of the frame";
    Frame();

    EXPECT_TRUE(bootstrap->GameData()->PlayerWin);
    EXPECT_TRUE(bootstrap->PlayerData()->TutorialCompleted);
    EXPECT_EQ(Platform::Preferences::GetString("SkipLobbySave"), "true");
    EXPECT_TRUE(Platform::Preferences::HasKey("saveKey")) << "the progress is saved";
    EXPECT_TRUE(Shown(tutorial->CompletedText));
    EXPECT_TRUE(Shown(tutorial->NextLevelButton));
    EXPECT_FALSE(Shown(tutorial->Arrow));
    // The overlay has to stay active, or its children, the text and the button, would be invisible
    // despite their own flags.
    EXPECT_TRUE(Shown(tutorial->TutorialScreen));
    // -1 means no scene load is waiting: completion alone does not reload, the button does.
    EXPECT_EQ(scene.PendingLoad(), -1);

    Frame();  // the button is on screen
    EXPECT_TRUE(nextButton->Press());
    // A second press is accepted as well and still leaves scene 0 as the pending load.
    EXPECT_TRUE(nextButton->Press());
    EXPECT_EQ(scene.PendingLoad(), 0) << "the next level starts with a reload of the scene";
}

}  // namespace
}  // namespace Arena
