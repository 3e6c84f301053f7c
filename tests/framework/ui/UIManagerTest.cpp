// Screens opening and closing by game state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

// Drives the screen manager through a whole bootstrap run and checks which screens are open after
// each state change. Each test builds its screens under the UI root, registers the game states it
// needs, calls Start, then changes state and looks at the screens. Recorder systems tied to single
// states give the tests a hook inside a change, to observe it halfway or to start another change
// from there. The last two tests expect setup mistakes to be reported as exactly one logged error.
class BattleUIScreen : public Vantor::UIScreen {
public:
    int subscribed = 0;
    void Subscribe() override { ++subscribed; }
};
class ManualUIScreen : public Vantor::UIScreen {};

using Screens = FrameworkScene;

// Screens read their settings when created, so build them inactive.
template <class T>
T& MakeScreen(Platform::Scene& scene, Platform::SceneObject& parent, const std::string& name,
              std::vector<GameStateID> states, bool byState) {
    Platform::SceneObject& object = scene.CreateObject(name, &parent.GetTransform());
    // While the object is inactive, neither the flags below nor the content child can come too
    // late. A screen added to an active object looks for its child immediately, as the last test
    // in this file shows.
    object.SetActive(false);
    scene.CreateObject(name + "Content", &object.GetTransform());
    T& screen = object.AddComponent<T>();
    screen.shouldOpenWithState = byState;
    screen.statesToOpenWith = std::move(states);
    object.SetActive(true);
    return screen;
}

// The screen lists both the state left and the state entered, so its final state alone cannot tell
// staying open from closing and reopening. The samples taken inside the hooks make the difference
// visible.
TEST_F(Screens, ScreenListingTwoStatesClosesAndReopensWithinOneChange) {
    auto& battle = MakeScreen<BattleUIScreen>(
        scene, *ui, "Battle", {GameStateID::Game, GameStateID::MainCharacterChange}, true);
    AddSystem<Recorder<1>>(AddState(GameStateID::Game));
    AddSystem<Recorder<2>>(AddState(GameStateID::MainCharacterChange));
    stateInstaller->SetLaunchStates({GameStateID::Game});
    // What the screen looked like at each point of a change.
    std::vector<std::string> seen;
    auto look = [&](const char* when) {
        seen.push_back(std::string(when) + (battle.IsOpen() ? ":open" : ":closed"));
    };
    Start();
    // Hooked up after Start, so the launch into Game leaves no samples and the list holds just the
    // two changes made below.
    bootstrap->TryGetSystem<Recorder<1>>()->onHook = [&](const std::string& hook) {
        if (hook == "OnStateExit") look("exit");
        if (hook == "OnStateEnter") look("enter");
    };
    // Both recorders share one callback: leaving Game is reported by the first and entering the
    // other state by the second, then the reverse on the way back. That gives two samples per
    // change, four in total.
    bootstrap->TryGetSystem<Recorder<2>>()->onHook = bootstrap->TryGetSystem<Recorder<1>>()->onHook;
    EXPECT_TRUE(battle.IsOpen());
    // Start-up both closes and opens this screen, yet Subscribe has run only once.
    EXPECT_EQ(battle.subscribed, 1);

    bootstrap->ChangeGameState(GameStateID::MainCharacterChange);
    EXPECT_TRUE(battle.IsOpen());
    bootstrap->ChangeGameState(GameStateID::Game);
    EXPECT_TRUE(battle.IsOpen());
    // Closed before the exit hooks, still closed in the enter hooks, open after.
    EXPECT_THAT(
        seen, ::testing::ElementsAre("exit:closed", "enter:closed", "exit:closed", "enter:closed"));
}

TEST_F(Screens, OpenStateFlagsAndPlainScreens) {
    // It lists Menu but has the flag off, so the list alone must not open it.
    auto& never = MakeScreen<ManualUIScreen>(scene, *ui, "Manual", {GameStateID::Menu}, false);
    auto& plain = MakeScreen<Vantor::UIScreen>(scene, *ui, "Plain", {GameStateID::Menu}, true);
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    Start();

    EXPECT_FALSE(never.IsOpen());
    EXPECT_TRUE(plain.IsOpen());
    // Opened by code, it still closes with the next state change.
    never.Open();
    // Changing to the state already current is still a full change: it closes both screens and
    // reopens just the one with the flag set.
    bootstrap->ChangeGameState(GameStateID::Menu);
    EXPECT_FALSE(never.IsOpen());
    EXPECT_TRUE(plain.IsOpen());
    // The plain screen is not injected (not in the registry by class).
    EXPECT_THROW(Vantor::UIManager::GetUIScreen<Vantor::UIScreen>(), std::out_of_range);
    EXPECT_EQ(&Vantor::UIManager::GetUIScreen<ManualUIScreen>(), &never);
    for (const auto& item : bootstrap->ItemsToInject)
        EXPECT_NE(item.Get(), static_cast<Platform::Object*>(&plain));
}

TEST_F(Screens, ElementsAreHiddenOnOpenAndShownOnClose) {
    Platform::SceneObject& badge = scene.CreateObject("Badge");
    auto& screen = MakeScreen<BattleUIScreen>(scene, *ui, "Battle", {GameStateID::Game}, true);
    screen.elementsToHideOnOpen.emplace_back(&badge);
    screen.elementsToShowOnHide.emplace_back(&badge);
    // Starts hidden, so finding it active after Start proves that the start-up close showed it.
    badge.SetActive(false);
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    AddSystem<Recorder<2>>(AddState(GameStateID::Game));
    Start();
    // Every screen is closed once at start-up: the badge shows.
    EXPECT_TRUE(badge.ActiveSelf());
    bootstrap->ChangeGameState(GameStateID::Game);
    EXPECT_FALSE(badge.ActiveSelf());
    EXPECT_TRUE(screen.IsOpen());
    bootstrap->ChangeGameState(GameStateID::Menu);
    EXPECT_TRUE(badge.ActiveSelf());
    EXPECT_FALSE(screen.IsOpen());
}

// The hook asks for Game while the change to Loading is still running. Both targets' screens end
// up open, the current state is Game, and the last state reads Menu, not Loading.
TEST_F(Screens, NestedChangeLeavesTheScreensOfBothTargetsOpen) {
    auto& menuScreen = MakeScreen<Vantor::UIScreen>(scene, *ui, "Menu", {GameStateID::Menu}, true);
    auto& loadingScreen =
        MakeScreen<BattleUIScreen>(scene, *ui, "Loading", {GameStateID::Loading}, true);
    auto& gameScreen = MakeScreen<ManualUIScreen>(scene, *ui, "Game", {GameStateID::Game}, true);
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    auto& completer = AddSystem<Recorder<2>>(AddState(GameStateID::Loading));
    AddSystem<Recorder<3>>(AddState(GameStateID::Game));
    completer.onHook = [this](const std::string& hook) {
        if (hook == "OnInit") bootstrap->ChangeGameState(GameStateID::Game);
    };
    Start();
    EXPECT_TRUE(menuScreen.IsOpen());
    bootstrap->ChangeGameState(GameStateID::Loading);
    EXPECT_FALSE(menuScreen.IsOpen());
    EXPECT_TRUE(loadingScreen.IsOpen());
    EXPECT_TRUE(gameScreen.IsOpen());
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Game);
    EXPECT_EQ(bootstrap->GetLastGamestateID(), GameStateID::Menu);

    // The next change closes both, whatever the nesting left open.
    bootstrap->ChangeGameState(GameStateID::Menu);
    EXPECT_TRUE(menuScreen.IsOpen());
    EXPECT_FALSE(loadingScreen.IsOpen());
    EXPECT_FALSE(gameScreen.IsOpen());
    EXPECT_EQ(bootstrap->GetLastGamestateID(), GameStateID::Game);
}

TEST_F(Screens, TwoScreensOfOneClassStopTheUIWithOneError) {
    MakeScreen<ManualUIScreen>(scene, *ui, "A", {}, false);
    MakeScreen<ManualUIScreen>(scene, *ui, "B", {}, false);
    AddState(GameStateID::Menu);
    // Must exist before Start, because the duplicate is reported during Start. Both screens have
    // the flag off and no states, so the clash comes from their class alone.
    ErrorCapture capture;
    Start();
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_THAT(capture.errors[0], ::testing::HasSubstr("two screens of class"));
}

TEST_F(Screens, ScreenWithoutContentChildSaysWhatIsMissing) {
    ErrorCapture capture;
    // Built by hand because MakeScreen would add the content child. The object is active, so
    // AddComponent itself triggers the error and no Start is needed.
    Platform::SceneObject& bare = scene.CreateObject("Bare", &ui->GetTransform());
    bare.AddComponent<ManualUIScreen>();
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_THAT(capture.errors[0], ::testing::HasSubstr("no child"));
}

}  // namespace
}  // namespace VantorTest
