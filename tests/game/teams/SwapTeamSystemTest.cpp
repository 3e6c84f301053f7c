// Conversions: team lists, the player's takeover or loss, victory, the
// counters and the pulses, in a small match built in code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/UnitBase.h"
#include "characters/UnitStateMachine.h"
#include "data/EnableAllStateMachinesSignal.h"
#include "data/SwapTeamSignal.h"
#include "flow/GameUIScreen.h"
#include "framework/FrameworkFixture.h"
#include "platform/assets/Resources.h"
#include "platform/haptics/Haptics.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "teams/SwapTeamSystem.h"
#include "teams/TeamCounterUI.h"

namespace Arena {
namespace {

using Platform::HapticPulse;
using Vantor::GameStateID;

// Plays small matches in which characters are hit and change team, and checks everything that
// follows from it. SetUp builds the game screen, the states and the system, and launches into
// Loading; StartMatch then creates the characters, fills the team lists and enters Game. Convert
// dispatches the signal of a hit, and the tests read the outcome from the game data, the state,
// the counters and the recorded pulses. They do so without running a frame, so the system has to
// finish its work within the dispatch; just the removal of a counter's object waits for one.
class SwapTeamTest : public VantorTest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        // Drops listeners left on the global hub. It has to come before the system and the
        // listener below are set up, or it would drop those too.
        Platform::SignalHub::ForgetAll();
        Platform::Haptics::SetEnabled(true);
        // The record of pulses is global, so it is emptied for Pulses to return this test's alone.
        Platform::Haptics::ClearRecorded();
        // The game screen with one counter per team, 0 to 2, and one for a
        // team the match does not have (9).
        Platform::SceneObject& screenObject = scene.CreateObject("GameScreen", &ui->GetTransform());
        // Kept inactive while it is put together and switched on at the end, so the screen does
        // not come up with its fields unset.
        screenObject.SetActive(false);
        scene.CreateObject("Content", &screenObject.GetTransform());
        screen = &screenObject.AddComponent<GameUIScreen>();
        screen->shouldOpenWithState = true;
        // A takeover moves the match from Game to MainCharacterChange, so the screen belongs to
        // both states.
        screen->statesToOpenWith = {GameStateID::Game, GameStateID::MainCharacterChange};
        for (int team : {0, 1, 2, 9})
            screen->TeamCounterUI.push_back(MakeCounter(screenObject, team));
        screenObject.SetActive(true);

        system = &AddSystem<SwapTeamSystem>(AddState(GameStateID::Game));
        system->widthMultiply = 20.0f;
        AddState(GameStateID::MainCharacterChange);
        AddState(GameStateID::Result);
        // The team lists are filled while loading, before the battle.
        AddState(GameStateID::Loading);
        stateInstaller->SetLaunchStates({GameStateID::Loading});
        // Keeps the argument of each call: false is the order to stop. The listener captures the
        // fixture, so TearDown must clear the hub before the fixture goes.
        stopAll = Platform::SignalHub::Get<EnableAllStateMachinesSignal>()->AddListener(
            [this](bool on) { stopAllCalls.push_back(on); });
    }

    void TearDown() override { Platform::SignalHub::ForgetAll(); }

    TeamCounterUI* MakeCounter(Platform::SceneObject& parent, int team) {
        Platform::SceneObject& object =
            scene.CreateObject("Counter" + std::to_string(team), &parent.GetTransform());
        object.AddComponent<Platform::RectTransform>();
        auto& counter = object.AddComponent<TeamCounterUI>();
        counter.TeamID = team;
        Platform::SceneObject& label = scene.CreateObject("Count", &object.GetTransform());
        label.AddComponent<Platform::RectTransform>();
        counter.Counter = &label.AddComponent<Platform::Text>();
        Platform::SceneObject& bar = scene.CreateObject("Bar", &object.GetTransform());
        // The width is the system's to set; the height of 40 is there to show that it is left
        // alone.
        bar.AddComponent<Platform::RectTransform>().sizeDelta = {10.0f, 40.0f};
        counter.ProgressBar = &bar.AddComponent<Platform::Image>();
        return &counter;
    }

    // Characters of the given teams (as the spawning would register them),
    // the player's being the first of team 0; then the match starts.
    void StartMatch(std::vector<int> teams, bool tutorialDone = true) {
        Platform::Template* unitTemplate =
            Platform::Resources::Load<Platform::Template>("Templates/Unit");
        ASSERT_NE(unitTemplate, nullptr);
        for (int team : teams) {
            auto* unit = scene.Instantiate(*unitTemplate).GetComponent<UnitBase>();
            // The team is set before Start, so the character's state machine starts with it in
            // place.
            unit->SetTeamID(team);
            units.push_back(unit);
        }
        Start();  // the bootstrap enters Loading, the characters' machines start
        GameData& game = *bootstrap->GameData();
        for (UnitBase* unit : units) {
            game.UnitBases.push_back(unit);
            // Members are listed in the order of the teams argument, and the ElementsAre checks
            // rely on that order.
            game.UnitsInTeam[unit->TeamID()].push_back(unit);
        }
        // The first number passed to StartMatch has to be 0 for the player to be in team 0, as the
        // tests expect.
        game.Player = units.front();
        // Set before Game is entered, so the match knows from its start whether it belongs to the
        // tutorial.
        bootstrap->PlayerData()->TutorialCompleted = tutorialDone;
        bootstrap->ChangeGameState(GameStateID::Game);
    }

    void Convert(UnitBase* unit, int team) {
        Platform::SignalHub::Get<SwapTeamSignal>()->Dispatch(unit, team);
    }

    GameData& Game() { return *bootstrap->GameData(); }
    std::vector<UnitBase*> Team(int team) {
        std::vector<UnitBase*> members;
        for (auto& u : Game().UnitsInTeam[team]) members.push_back(u.Get());
        return members;
    }
    // The result is dereferenced unchecked, so a state must be current: call it after Start.
    GameStateID State() { return *bootstrap->GetCurrentGamestateID(); }
    std::vector<HapticPulse> Pulses() {
        std::vector<HapticPulse> kinds;
        for (const auto& r : Platform::Haptics::Recorded()) kinds.push_back(r.kind);
        return kinds;
    }
    static std::optional<PersonStates> StateOf(UnitBase* unit) {
        return unit->UnitStateMachine->CurrentStateKey();
    }
    // Every character is in exactly one team list, the one of its TeamID.
    void ExpectRegistryConsistent() {
        // Looks through all lists for each character instead of just its own team's. A count of 0
        // means it was lost on the way, and 2 that it was added to the new list but left in the
        // old one.
        for (UnitBase* unit : units) {
            int lists = 0;
            for (auto& [team, members] : Game().UnitsInTeam)
                if (std::find(members.begin(), members.end(), unit) != members.end()) {
                    ++lists;
                    EXPECT_EQ(team, unit->TeamID()) << unit->GetSceneObject().Path();
                }
            EXPECT_EQ(lists, 1) << unit->GetSceneObject().Path();
        }
    }
    // Returns null when the team has no counter left. Entries are checked first because they can
    // be empty.
    TeamCounterUI* CounterOf(int team) {
        for (auto& c : screen->TeamCounterUI)
            if (c && c->TeamID == team) return c.Get();
        return nullptr;
    }

    GameUIScreen* screen = nullptr;
    SwapTeamSystem* system = nullptr;
    std::vector<UnitBase*> units;
    std::vector<bool> stopAllCalls;
    Platform::SubscriptionId stopAll = 0;
};

TEST_F(SwapTeamTest, AnEnemyHitJoinsTheThrowersTeamFallsAndTheCountersFollow) {
    StartMatch({0, 0, 1, 1, 1});
    // Spawn sizes first: 2 and 3, bars 20 * n + 150.
    EXPECT_EQ(CounterOf(1)->Counter->text, "3");
    EXPECT_FLOAT_EQ(CounterOf(0)->ProgressBar->GetComponent<Platform::RectTransform>()->sizeDelta.x,
                    190.0f);

    // The middle one of team 1, so the check below also shows that the two around it keep their
    // order. The newcomer goes to the end of team 0.
    UnitBase* enemy = units[3];
    Convert(enemy, 0);

    EXPECT_EQ(enemy->TeamID(), 0);
    EXPECT_THAT(Team(0), ::testing::ElementsAre(units[0], units[1], enemy));
    EXPECT_THAT(Team(1), ::testing::ElementsAre(units[2], units[4]));
    EXPECT_EQ(StateOf(enemy), PersonStates::Fallen);
    EXPECT_EQ(State(), GameStateID::Game);
    // A hit on another character gives the soft pulse; the tests in which the player is hit expect
    // the light one.
    EXPECT_THAT(Pulses(), ::testing::ElementsAre(HapticPulse::SoftImpact));
    EXPECT_EQ(CounterOf(0)->Counter->text, "3");
    EXPECT_EQ(CounterOf(1)->Counter->text, "2");
    auto* bar = CounterOf(0)->ProgressBar->GetComponent<Platform::RectTransform>();
    // Three members now: 20 * 3 + 150 = 210, up from 20 * 2 + 150 = 190.
    EXPECT_FLOAT_EQ(bar->sizeDelta.x, 210.0f);
    EXPECT_FLOAT_EQ(bar->sizeDelta.y, 40.0f) << "the bar keeps its height";
    EXPECT_EQ(system->Conversions(), 1);
    ExpectRegistryConsistent();
}

TEST_F(SwapTeamTest, ThePlayerHitWithTeamMatesLeftTakesOverOneOfThem) {
    StartMatch({0, 0, 0, 1});
    UnitBase* hit = units[0];
    Convert(hit, 1);

    // Two team mates are left and either may be chosen, so the checks hold for both instead of
    // naming one.
    UnitBase* next = Game().Player.Get();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, hit);
    // The hit character is in team 1 by now, so being in this list makes the new player one of the
    // mates left behind.
    EXPECT_THAT(Team(0), ::testing::Contains(next));
    EXPECT_EQ(StateOf(next), PersonStates::Freezing) << "the AI stops; the player steers it";
    EXPECT_EQ(StateOf(hit), PersonStates::Fallen);
    EXPECT_EQ(hit->TeamID(), 1);
    EXPECT_EQ(State(), GameStateID::MainCharacterChange);
    EXPECT_FALSE(Game().BattleCompleted);
    EXPECT_THAT(Pulses(), ::testing::ElementsAre(HapticPulse::LightImpact));
    ExpectRegistryConsistent();
}

TEST_F(SwapTeamTest, ThePlayerHitAsTheLastOfItsTeamLosesAndEverythingStops) {
    StartMatch({0, 1, 1});
    // The player was alone in team 0, so nobody is left to take over, and the match goes to Result
    // instead of MainCharacterChange.
    Convert(units[0], 1);

    EXPECT_TRUE(Game().BattleCompleted);
    EXPECT_FALSE(Game().PlayerWin);
    EXPECT_EQ(State(), GameStateID::Result);
    EXPECT_THAT(stopAllCalls, ::testing::ElementsAre(false));
    // No listener is left for the signal, so a hit that arrives after the end reaches nobody.
    EXPECT_EQ(Platform::SignalHub::Get<SwapTeamSignal>()->ListenerCount(), 0u);
    EXPECT_THAT(Pulses(), ::testing::ElementsAre(HapticPulse::LightImpact));
    ExpectRegistryConsistent();
}

// The tutorial ends its match itself, so there the victory test is off.
class SwapTeamVictory : public SwapTeamTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SwapTeamVictory, WonWhenThePlayersTeamHoldsEveryoneOutsideTheTutorial) {
    const bool tutorialDone = GetParam();
    StartMatch({0, 1, 2}, tutorialDone);
    Convert(units[1], 0);
    // Team 0 holds two of the three characters here. The next conversion makes it three of three,
    // which wins outside the tutorial.
    EXPECT_FALSE(Game().PlayerWin) << "one enemy is still standing";
    Convert(units[2], 0);
    EXPECT_EQ(Game().PlayerWin, tutorialDone);
    EXPECT_EQ(Game().BattleCompleted, tutorialDone);
    // In the tutorial the same full team changes nothing: the match stays in Game, undecided.
    EXPECT_EQ(State(), tutorialDone ? GameStateID::Result : GameStateID::Game);
    ExpectRegistryConsistent();
}

// Names the two runs, so a failure reads LoopLevel or Tutorial instead of an index.
INSTANTIATE_TEST_SUITE_P(LoopLevelAndTutorial, SwapTeamVictory, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "LoopLevel" : "Tutorial"; });

TEST_F(SwapTeamTest, AWipedOutTeamLosesItsCounterAndTheRestCloseUpBySize) {
    // The sizes are 3, 1 and 2 for teams 0, 1 and 2; the conversion makes them 4, 0 and 2.
    StartMatch({0, 0, 0, 1, 2, 2});
    Convert(units[3], 0);  // team 1 is gone

    EXPECT_EQ(CounterOf(1), nullptr);
    // Of the four counters just team 1's is taken out, since that team lost its last member. Team
    // 9 had no members to lose, so its counter stays in the list, hidden.
    ASSERT_EQ(screen->TeamCounterUI.size(), 3u);
    // Ascending by size: the absent team 9 (hidden, 0), team 2 (2), team 0 (4).
    EXPECT_EQ(screen->TeamCounterUI[0]->TeamID, 9);
    EXPECT_FALSE(screen->TeamCounterUI[0]->GetSceneObject().ActiveSelf());
    EXPECT_EQ(screen->TeamCounterUI[1]->TeamID, 2);
    EXPECT_EQ(screen->TeamCounterUI[2]->TeamID, 0);
    // The largest on top, each next one a row lower.
    auto y = [&](int i) {
        return screen->TeamCounterUI[i]
            ->GetComponent<Platform::RectTransform>()
            ->anchoredPosition.y;
    };
    // The list ascends but the rows are counted from its end: with three counters, entry i sits at
    // (2 - i) * CounterSpacing.
    EXPECT_FLOAT_EQ(y(2), 0.0f);
    EXPECT_FLOAT_EQ(y(1), SwapTeamSystem::CounterSpacing);
    EXPECT_FLOAT_EQ(y(0), 2 * SwapTeamSystem::CounterSpacing);
    // The counter has already left the screen's list at this point, but its object can still be
    // found until the frame ends.
    Frame();  // the destroy takes effect at the end of the frame
    EXPECT_EQ(scene.Find("UI/GameScreen/Counter1"), nullptr);
}

TEST_F(SwapTeamTest, AfterTheBattleIsDecidedNobodyChangesTeam) {
    StartMatch({0, 1, 1});
    // Set by hand while the state is still Game, so the system is still in its battle state and
    // has to refuse the hit because of this flag.
    Game().BattleCompleted = true;
    Convert(units[1], 0);

    EXPECT_EQ(units[1]->TeamID(), 1);
    EXPECT_THAT(Team(1), ::testing::ElementsAre(units[1], units[2]));
    EXPECT_NE(StateOf(units[1]), PersonStates::Fallen);
    EXPECT_TRUE(Pulses().empty());
    // A refused hit is not counted; the counter goes up for conversions that were carried out.
    EXPECT_EQ(system->Conversions(), 0);
}

}  // namespace
}  // namespace Arena
