// The reward: its rounding and split, the outcome's window and progress,
// and the money animation that ends in the save and the reload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/MoneyChangeSignal.h"
#include "flow/FinishUIWindow.h"
#include "flow/ResultUIScreen.h"
#include "flow/RewardSystem.h"
#include "framework/FrameworkFixture.h"
#include "platform/assets/Template.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Arena {
namespace {

using Vantor::GameStateID;

// A tie goes to the even whole number, so 57.5 pays 58 but 56.5 pays 56, and a draw of 0.5 pays
// nothing. Exact comparison is fine because the results are small whole numbers that a float holds
// exactly.
TEST(RewardArithmetic, RoundsHalvesToTheEvenNeighbour) {
    const std::pair<float, float> cases[] = {{57.5f, 58.0f}, {56.5f, 56.0f}, {2.5f, 2.0f},
                                             {3.5f, 4.0f},   {57.2f, 57.0f}, {57.7f, 58.0f},
                                             {0.5f, 0.0f},   {0.0f, 0.0f}};
    for (auto [drawn, paid] : cases) EXPECT_EQ(RewardSystem::RoundReward(drawn), paid) << drawn;
}

// Tenth is the whole-number quotient by ten and Remainder is what is left. For 19 that is 1 and 9:
// nine icons bring 1 each and the last brings 1 + 9 = 10.
TEST(RewardArithmetic, SplitsTheRewardOverTenIcons) {
    struct Case {
        float reward;
        int tenth;
        int remainder;
    };
    // 57 = 9 x 5 + (5 + 7); 7 = 9 x 0 + 7; 0 adds nothing at all.
    for (Case c :
         {Case{57, 5, 7}, Case{7, 0, 7}, Case{0, 0, 0}, Case{100, 10, 0}, Case{19, 1, 9}}) {
        RewardSystem::Split split = RewardSystem::SplitReward(c.reward);
        EXPECT_EQ(split.Tenth, c.tenth) << c.reward;
        EXPECT_EQ(split.Remainder, c.remainder) << c.reward;
        // Nine plain icons plus the last one must add up to the full reward, so no money is lost
        // to the integer division.
        EXPECT_EQ(9 * split.Tenth + split.Tenth + split.Remainder, static_cast<int>(c.reward));
    }
}

// Builds a small canvas, result screen and reward system by hand, so the tests can fix the reward
// and read the widgets directly. Tests call EndMatch first, then either press Continue or call
// GoToLobbyState, and let FramesUntilReload run the animation to its end.
class RewardTest : public VantorTest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        // The signal hub is shared by the whole process, so listeners left by an earlier test are
        // dropped first. This must come before the subscription at the end of SetUp, which it
        // would otherwise remove.
        Platform::SignalHub::ForgetAll();
        // The fixture owns the template and hands RewardSystem a plain pointer, so it has to stay
        // alive for as long as icons are being made.
        icon = std::make_unique<Platform::Template>(
            "Test/Icon.json", nlohmann::json::parse(R"({"name": "Icon", "components": [
                {"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image"}]})"));

        Platform::SceneObject& canvasObject = scene.CreateObject("Canvas");
        canvasObject.AddComponent<Platform::Canvas>();
        Platform::SceneObject& end = scene.CreateObject("EndPoint", &canvasObject.GetTransform());
        auto& endRect = end.AddComponent<Platform::RectTransform>();
        // Both anchors sit on the same point, so anchoredPosition is a plain offset from it; the
        // flight test later expects an icon to stop at exactly these coordinates.
        endRect.anchorMin = endRect.anchorMax = {0.0f, 0.0f};
        endRect.anchoredPosition = {600.0f, 80.0f};
        Platform::SceneObject& counter =
            scene.CreateObject("Counter", &canvasObject.GetTransform());
        counter.AddComponent<Platform::RectTransform>();
        counterText = &counter.AddComponent<Platform::Text>();

        Platform::SceneObject& screenObject =
            scene.CreateObject("ResultScreen", &ui->GetTransform());
        // The screen is kept inactive until its states and both windows are set, so that its
        // activation finds them in place.
        screenObject.SetActive(false);
        Platform::SceneObject& content =
            scene.CreateObject("Content", &screenObject.GetTransform());
        auto& screen = screenObject.AddComponent<ResultUIScreen>();
        screen.shouldOpenWithState = true;
        screen.statesToOpenWith = {GameStateID::Result};
        winner = MakeWindow(content, "Winner");
        loser = MakeWindow(content, "Loser");
        screen.WinnerWindow = winner;
        screen.LoserWindow = loser;
        screenObject.SetActive(true);

        Platform::SceneObject& camera = scene.CreateObject("FinishCamera");
        finishCamera = &camera.AddComponent<Platform::VirtualCamera>();
        camera.SetActive(false);

        reward = &AddSystem<RewardSystem>(AddState(GameStateID::Result));
        reward->DiamondUI = icon.get();
        reward->Canvas = &canvasObject.GetTransform();
        reward->EndPoint = &endRect;
        reward->RewardMoneyCounterText = counterText;
        reward->FinishCamera = finishCamera;
        reward->delayTime = 0.5f;
        AddState(GameStateID::Game);
        // The result state is added first, so the launch state is named explicitly; each match
        // begins in Game and reaches Result only through EndMatch.
        stateInstaller->SetLaunchStates({GameStateID::Game});
        // The listener captures the fixture, so TearDown has to clear the hub before the fixture
        // is destroyed, or a later dispatch would reach a dead object.
        moneySignal = Platform::SignalHub::Get<MoneyChangeSignal>()->AddListener(
            [this](float money) { moneyHeard.push_back(money); });
    }
    void TearDown() override { Platform::SignalHub::ForgetAll(); }

    // Returns a plain pointer to a component owned by the scene. The window is left inactive, so a
    // window found active after the match was opened by the outcome.
    FinishUIWindow* MakeWindow(Platform::SceneObject& parent, const std::string& name) {
        Platform::SceneObject& object = scene.CreateObject(name, &parent.GetTransform());
        object.AddComponent<Platform::RectTransform>();
        auto& window = object.AddComponent<FinishUIWindow>();
        Platform::SceneObject& text = scene.CreateObject("Reward", &object.GetTransform());
        text.AddComponent<Platform::RectTransform>();
        window.RewardMoneyText = &text.AddComponent<Platform::Text>();
        Platform::SceneObject& button = scene.CreateObject("Continue", &object.GetTransform());
        button.AddComponent<Platform::RectTransform>();
        button.AddComponent<Platform::Image>();
        window.ContinueButton = &button.AddComponent<Platform::Button>();
        object.SetActive(false);
        return &window;
    }

    // Starts in Game with `money`, then the match ends with `win` and a
    // drawn reward of exactly `drawn`.
    void EndMatch(bool win, float drawn, float money = 100.0f) {
        // Equal minimum and maximum leave the random draw a single possible value. They have to be
        // set before the Result state is entered, where the reward is drawn.
        config.MinWinRewardMoney = config.MaxWinRewardMoney = drawn;
        config.MinLoseRewardMoney = config.MaxLoseRewardMoney = drawn;
        Start();
        // The progress is written after Start and before the state change, so the reward is added
        // to these values and not to stored or default ones.
        bootstrap->PlayerData()->Money = money;
        bootstrap->PlayerData()->LevelIndex = 3;
        bootstrap->PlayerData()->FakeLevelIndex = 7;
        bootstrap->GameData()->PlayerWin = win;
        bootstrap->GameData()->BattleCompleted = true;
        // Entering Result pays the reward during this call, so tests can check money and windows
        // without running a frame.
        bootstrap->ChangeGameState(GameStateID::Result);
    }

    // Frames until the scene asks for its reload (or `limit` seconds).
    double FramesUntilReload(std::vector<std::string>* counterSeen = nullptr, double limit = 10.0) {
        // PendingLoad stays negative until a reload is requested. Running into the limit is not
        // reported as a failure here, so callers check the pending scene or the results
        // themselves.
        double seconds = 0.0;
        while (scene.PendingLoad() < 0 && seconds < limit) {
            Frame();
            seconds += FrameTime;
            // Records a text only when it differs from the last one, so frames and icons that
            // leave the counter unchanged add no entry.
            if (counterSeen && (counterSeen->empty() || counterSeen->back() != counterText->text))
                counterSeen->push_back(counterText->text);
        }
        return seconds;
    }

    std::size_t Icons() const {
        std::size_t n = 0;
        // Adds the comparison's result as 0 or 1. Counting by name works because the icons keep
        // the template's name and remain under the canvas after landing.
        for (auto& child : scene.Find("Canvas")->Children()) n += child->Name() == "Icon";
        return n;
    }

    std::unique_ptr<Platform::Template> icon;
    Platform::Text* counterText = nullptr;
    FinishUIWindow* winner = nullptr;
    FinishUIWindow* loser = nullptr;
    Platform::VirtualCamera* finishCamera = nullptr;
    RewardSystem* reward = nullptr;
    std::vector<float> moneyHeard;
    Platform::SubscriptionId moneySignal = 0;
};

// The draw of 57.5 rounds to 58, so 100 becomes 158 in the progress at once, while
// NotRewardedMoney keeps the old 100 as the starting point for the counter. Both level indexes
// move on by one, from 3 to 4 and from 7 to 8.
TEST_F(RewardTest, AWinPaysTheRoundedRewardAdvancesTheLevelAndShowsTheWinner) {
    EndMatch(true, 57.5f);
    const PlayerData& progress = *bootstrap->PlayerData();
    EXPECT_EQ(reward->FakeMoney(), 58.0f);
    EXPECT_EQ(reward->NotRewardedMoney(), 100.0f);
    EXPECT_EQ(progress.Money, 158.0f);
    EXPECT_THAT(moneyHeard, ::testing::ElementsAre(158.0f))
        << "the lobby's counter hears it at once";
    EXPECT_EQ(progress.LevelIndex, 4);
    EXPECT_EQ(progress.FakeLevelIndex, 8);
    EXPECT_TRUE(progress.LastGameIsWin);
    EXPECT_TRUE(winner->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(loser->GetSceneObject().ActiveSelf());
    EXPECT_EQ(winner->RewardMoneyText->text, "58");
    EXPECT_FALSE(Platform::Preferences::HasKey("saveKey")) << "stored only by the transition";
}

// A draw of 56.5 rounds down to the even 56, giving 156. Losing still pays, but both level indexes
// stay put and the finish camera is not switched on.
TEST_F(RewardTest, ALossPaysTheLosersRewardAndKeepsTheLevel) {
    EndMatch(false, 56.5f);
    const PlayerData& progress = *bootstrap->PlayerData();
    EXPECT_EQ(progress.Money, 156.0f);
    EXPECT_EQ(progress.LevelIndex, 3);
    EXPECT_EQ(progress.FakeLevelIndex, 7);
    EXPECT_FALSE(progress.LastGameIsWin);
    EXPECT_TRUE(loser->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(winner->GetSceneObject().ActiveSelf());
    EXPECT_EQ(loser->RewardMoneyText->text, "56");
    EXPECT_FALSE(finishCamera->GetSceneObject().ActiveSelf());
}

struct CountCase {
    float reward;
    std::vector<std::string> shown;  // the counter's texts in order, from 100 money
};

class RewardCounting : public RewardTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RewardCounting, TheCounterAddsATenthPerIconAndTheRestWithTheLast) {
    EndMatch(true, GetParam().reward);
    // The button needs a frame before it listens; a press made earlier would not start the
    // transition.
    Frame();
    winner->ContinueButton->Press();
    std::vector<std::string> seen;
    FramesUntilReload(&seen);
    EXPECT_THAT(seen, ::testing::ElementsAreArray(GetParam().shown));
    EXPECT_EQ(Icons(), 10u) << "ten icons fly even for a small reward";
}

// For 57 the counter climbs by 5 nine times to 145, and the last icon adds 5 + 7 to reach 157. The
// list starts at 105 because the first tenth is already counted by the end of the first frame
// after the press. For 7 a tenth is 0, so nine icons leave 100 unchanged and the last one gives
// 107.
INSTANTIATE_TEST_SUITE_P(Rewards, RewardCounting,
                         ::testing::Values(CountCase{57,
                                                     {"105", "110", "115", "120", "125", "130",
                                                      "135", "140", "145", "157"}},
                                           CountCase{7, {"100", "107"}}, CountCase{0, {"100"}}),
                         [](const auto& info) {
                             // Builds names such as Reward57; the suffix may hold only letters,
                             // digits and underscores and must be unique, so rewards that differ
                             // only in their fraction would clash.
                             return "Reward" + std::to_string(static_cast<int>(info.param.reward));
                         });

TEST_F(RewardTest, ContinuePressedTwiceRunsOneTransitionThenSavesAndReloads) {
    EndMatch(true, 50.0f);
    Frame();  // the window's button starts listening
    // Both presses are delivered, so the guard against a second transition has to lie behind the
    // button, in the handling of Continue.
    EXPECT_TRUE(winner->ContinueButton->Press());
    EXPECT_TRUE(winner->ContinueButton->Press());
    EXPECT_TRUE(reward->IsActive());
    const double seconds = FramesUntilReload();
    EXPECT_EQ(Icons(), 10u) << "one animation, not two";
    // Ten icons 0.15 s apart, the last one's 0.5 s flight, then the pause.
    EXPECT_NEAR(seconds, 9 * 0.15 + 0.5 + 0.5, 3 * FrameTime);
    // Zero is the index of the scene to load, while a negative value would mean that no load was
    // requested.
    EXPECT_EQ(scene.PendingLoad(), 0);
    EXPECT_TRUE(Platform::Preferences::HasKey("saveKey"));
    EXPECT_FALSE(Platform::Preferences::HasKey("SkipLobbySave"))
        << "after a win the lobby waits for Play";
    EXPECT_EQ(Platform::SignalHub::InstanceCount(), 0u)
        << "the signal hub is cleared for the next scene";
}

TEST_F(RewardTest, AfterALossTheNextLobbyIsToldToSkipItself) {
    EndMatch(false, 20.0f);
    // Calls the transition directly instead of pressing Continue, so no frame is needed first for
    // the button to start listening.
    reward->GoToLobbyState();
    FramesUntilReload();
    EXPECT_EQ(scene.PendingLoad(), 0);
    EXPECT_EQ(Platform::Preferences::GetString("SkipLobbySave"), "true");
}

TEST_F(RewardTest, IconsFlyFromTheCanvasCentreToTheEndPoint) {
    EndMatch(true, 10.0f);
    reward->GoToLobbyState();
    Frame();
    Platform::SceneObject* first = nullptr;
    // The loop keeps the last match, but only one frame has run and icons start 0.15 s apart, so
    // there is just the first icon to find.
    for (auto& child : scene.Find("Canvas")->Children())
        if (child->Name() == "Icon") first = child.get();
    ASSERT_NE(first, nullptr);
    // The pointer stays usable through the wait because landed icons are not destroyed before the
    // reload; by then this icon has long finished its flight.
    FramesUntilReload();
    auto* rect = first->GetComponent<Platform::RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition.x, 600.0f, 0.01f);
    EXPECT_NEAR(rect->anchoredPosition.y, 80.0f, 0.01f);
}

}  // namespace
}  // namespace Arena
