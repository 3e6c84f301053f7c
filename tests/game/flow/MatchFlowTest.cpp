// One match from the lobby to the battle, on the shipped scene and levels:
// the three ways the lobby starts, the tutorial and loop branches, the
// countdown, the team registry and the state-change lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "characters/UnitBase.h"
#include "data/EnableAllStateMachinesSignal.h"
#include "flow/Level.h"
#include "flow/LobbySystem.h"
#include "game/flow/FlowFixture.h"
#include "platform/animation/Animator.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Text.h"

namespace FlowTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Reads the flag from the scene object named Player rather than from GameData's Player, and needs
// that object to carry a UnitBase with an Animator, since neither pointer is checked.
bool Dancing(GameRun& run) {
    return run.Object("Player").GetComponent<Arena::UnitBase>()->Animator->GetBool("Dancing");
}

// Every character is registered once, in the list of its own team.
void ExpectRegistryConsistent(Arena::GameData& game) {
    // Units are compared by address, so the set holds distinct characters and a failed insert
    // reveals a repeat in UnitBases.
    std::set<Arena::UnitBase*> all;
    for (const auto& unit : game.UnitBases) {
        // A fatal assertion here leaves only this helper: the test that called it is marked as
        // failed but keeps running.
        ASSERT_TRUE(unit);
        EXPECT_TRUE(all.insert(unit.Get()).second) << "listed twice in UnitBases";
    }
    // Counts how often each unit turns up across the team lists, so one unit placed in two teams,
    // or twice in one, ends with a count of 2.
    std::map<Arena::UnitBase*, int> lists;
    for (const auto& [team, units] : game.UnitsInTeam) {
        EXPECT_FALSE(units.empty()) << "team " << team;
        for (const auto& unit : units) {
            ASSERT_TRUE(unit);
            EXPECT_EQ(unit->TeamID(), team);
            ++lists[unit.Get()];
        }
    }
    // The sizes must be compared before the loop below, because reading lists[unit] inserts a zero
    // for a missing unit. Both checks are needed: with units A and B registered but A and C in the
    // teams, the sizes match at 2, and only B's count of 0 gives the mismatch away.
    EXPECT_EQ(lists.size(), all.size());
    for (auto* unit : all) EXPECT_EQ(lists[unit], 1) << unit->GetSceneObject().Name();
}

// Runs with untouched default progress, which is what makes this player new. Start alone is enough
// to get through Menu, Loading and Game, so the assertions before the later Frame(120) all
// describe the end of frame 1.
TEST(MatchFlow, NewPlayerLeavesTheLobbyAtTheEndOfTheFirstFrameIntoTheTutorial) {
    GameRun run;
    run.Start();

    EXPECT_THAT(run.log.Errors(), IsEmpty());
    EXPECT_EQ(run.State(), GameStateID::Game);
    auto lines = run.StateLines();
    ASSERT_EQ(lines.size(), 3u);
    // Frame 1 ends at 1/60 s, about 0.0167, which the log rounds to 0.017. All three transitions
    // carry the same frame number because a state can be left in the frame it is entered.
    EXPECT_THAT(lines[0], StartsWith("none -> Menu (frame 1, time 0.017 s)"));
    EXPECT_THAT(lines[1], StartsWith("Menu -> Loading (frame 1,"));
    EXPECT_THAT(lines[2], StartsWith("Loading -> Game (frame 1,"));
    EXPECT_THAT(run.LinesWith("flow: level: "),
                ElementsAre("flow: level: Levels/Tutorial (tutorial, hard: no)"));

    // The first launch is stored at once; no dancing, no countdown.
    EXPECT_TRUE(run.Progress().FirstLaunchInGameForSDK);
    // Loads into a fresh object, so the flag is proved to be in storage and not merely in the
    // running game's copy.
    Arena::PlayerData stored;
    Vantor::Extensions::SaveExtension::LoadInto("saveKey", stored);
    EXPECT_TRUE(stored.FirstLaunchInGameForSDK);
    EXPECT_FALSE(Dancing(run));
    // The tutorial reaches Game without passing through PrepareToBattle, so StartToBattle stays
    // false here although the state is already Game.
    EXPECT_FALSE(run.Game().StartToBattle);
    EXPECT_FALSE(run.Game().HardMode);

    Arena::GameData& game = run.Game();
    ASSERT_TRUE(game.Level);
    EXPECT_EQ(game.Level->GetSceneObject().Name(), "Tutorial");
    ASSERT_TRUE(game.Player);
    EXPECT_EQ(&game.Player->GetSceneObject(), &run.Object("Player"));
    // The player has to be first in UnitBases as well as the sole member of team 0. Team 1 may
    // have one or two characters, so its size is checked as a range.
    EXPECT_EQ(game.UnitBases.front(), game.Player);
    EXPECT_EQ(game.UnitsInTeam[0].size(), 1u);
    EXPECT_GE(game.UnitsInTeam[1].size(), 1u);
    EXPECT_LE(game.UnitsInTeam[1].size(), 2u);
    ExpectRegistryConsistent(game);
    EXPECT_FALSE(run.Object("Lobby").ActiveSelf());
    EXPECT_FALSE(run.Object("Cameras/Lobby Camera").ActiveSelf());
    // Only the battle's screen is up: the loading screen, left from inside
    // its own entry, does not come back over the joystick.
    EXPECT_TRUE(run.Object("UI/Game Screen/Content").ActiveSelf());
    EXPECT_FALSE(run.Object("UI/Loading Screen/Content").ActiveSelf());

    // Two more seconds at 60 frames per second: the log must still hold three lines, which rules
    // out a late countdown or a return to the lobby.
    run.Frame(120);
    EXPECT_EQ(run.State(), GameStateID::Game);
    EXPECT_EQ(run.StateLines().size(), 3u);
}

// Sets only TutorialCompleted, so the first-launch flag keeps its default. The lobby therefore
// still leaves by itself in frame 1, but the level and the next state differ from the tutorial
// run.
TEST(MatchFlow, AfterTheTutorialTheFirstLaunchGoesThroughTheCountdownToLevelOne) {
    // The first launch still pending.
    GameRun run([](Arena::PlayerData& progress) { progress.TutorialCompleted = true; });
    run.Start();

    EXPECT_EQ(run.State(), GameStateID::PrepareToBattle);
    EXPECT_THAT(run.LinesWith("flow: level: "),
                ElementsAre("flow: level: Levels/Level 1 (hard: no)"));
    Arena::GameData& game = run.Game();
    ASSERT_TRUE(game.Level);
    EXPECT_EQ(game.Level->GetSceneObject().Name(), "Level 1");
    // Six characters in two teams with three in team 0 leaves three for team 1, once the registry
    // check has shown that every unit is in exactly one list.
    EXPECT_EQ(game.UnitBases.size(), 6u);
    EXPECT_EQ(game.UnitsInTeam.size(), 2u);
    EXPECT_EQ(game.UnitsInTeam[0].size(), 3u);
    EXPECT_EQ(game.UnitsInTeam[0].front(), game.Player);
    ExpectRegistryConsistent(game);
    // By the time the level is up, no spawn area may have a spawn point left in its list.
    for (const auto& area : game.Level->SpawnAreas) EXPECT_THAT(area->SpawnPoints, IsEmpty());
    EXPECT_EQ(game.AIAccuracyPercent, run.Bootstrap().config()->StandartAIAccuracyPercent);
    EXPECT_EQ(game.PlayerCamera->Follow.Get(), &game.Player->GetTransform());

    // 3, 2, 1, Battle!: 0.6 s each, then the battle.
    auto* numbers = run.Object("UI/Countdown Screen/Content/Number").GetComponent<Platform::Text>();
    // Seeded with the text already on screen at entry, so "3" gets offset 0 and the loop only has
    // to record later changes.
    std::vector<std::pair<std::string, double>> shown{{numbers->text, run.Scene().GetTime().time}};
    const double entered = run.Scene().GetTime().time;
    // The 5 s limit keeps a countdown that never finishes from hanging the test; the size check
    // after the loop then reports it.
    while (run.State() == GameStateID::PrepareToBattle && run.Scene().GetTime().time < 5.0) {
        EXPECT_FALSE(game.StartToBattle);
        run.Frame();
        // The state is tested again because the frame just run may have ended the countdown, and a
        // text seen after that is not one of its steps.
        if (numbers->text != shown.back().first && run.State() == GameStateID::PrepareToBattle)
            shown.emplace_back(numbers->text, run.Scene().GetTime().time);
    }
    ASSERT_EQ(shown.size(), 4u);
    const char* expected[] = {"3", "2", "1", "Battle!"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].first, expected[i]);
        // The steps are due at 0, 0.6, 1.2 and 1.8 s after entry. The tolerance of 0.005 s is well
        // under one frame of about 0.0167 s, so a step that comes a single frame late fails.
        EXPECT_NEAR(shown[i].second - entered, 0.6 * static_cast<double>(i), 0.005) << expected[i];
    }
    EXPECT_EQ(run.State(), GameStateID::Game);
    // Four steps of 0.6 s make 2.4 s, or 144 frames. Entry was in frame 1, so the battle starts in
    // frame 145, and 145/60 gives the 2.417 s expected in the log line below.
    EXPECT_NEAR(run.Scene().GetTime().time - entered, 2.4,
                0.005);  // frames of 1/60 s, in whole microseconds
    EXPECT_TRUE(game.StartToBattle);
    EXPECT_FALSE(run.Object("UI/Countdown Screen/Content").ActiveSelf());
    auto lines = run.StateLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[2], StartsWith("Loading -> PrepareToBattle (frame 1,"));
    EXPECT_THAT(lines[3], StartsWith("PrepareToBattle -> Game (frame 145, time 2.417 s)"));
    EXPECT_THAT(run.log.Errors(), IsEmpty());
}

// The 30 idle frames show that nothing but the press ends this lobby. Start has run frame 1, so
// the wait ends at frame 31 and the tap's release falls two frames later.
TEST(MatchFlow, AReturningPlayerDancesInTheLobbyUntilPlayIsPressed) {
    GameRun run(Returning(true));
    run.Start();
    run.Frame(30);
    EXPECT_EQ(run.State(), GameStateID::Menu);
    EXPECT_TRUE(Dancing(run));
    EXPECT_TRUE(run.Object("UI/Lobby Screen/Content").ActiveSelf());

    run.Tap("UI/Lobby Screen/Content/Play Button");
    // Only leaving Menu is required here; which state follows is not pinned, while the log line
    // below fixes the moment of leaving.
    EXPECT_NE(run.State(), GameStateID::Menu);
    auto lines = run.StateLines();
    ASSERT_GE(lines.size(), 2u);
    // Released in frame 33: the lobby leaves at the end of that frame.
    EXPECT_THAT(lines[1], StartsWith("Menu -> Loading (frame 33,"));
    EXPECT_FALSE(Dancing(run));
    EXPECT_FALSE(run.Object("Lobby").ActiveSelf());
    EXPECT_FALSE(run.Object("Cameras/Lobby Camera").ActiveSelf());
    EXPECT_FALSE(run.Object("UI/Lobby Screen/Content/Play Button").ActiveSelf());
    EXPECT_FALSE(run.Object("UI/Lobby Screen/Content").ActiveSelf());
    EXPECT_THAT(run.log.Errors(), IsEmpty());
}

TEST(MatchFlow, AfterALostMatchTheLobbyDeletesTheKeyAndLeavesAtOnce) {
    GameRun run(Returning(true));
    // The key has to be in place before Start, because the lobby acts on it within frame 1.
    Platform::Preferences::SetString(Arena::LobbySystem::SkipLobbyKey, "true");
    run.Start();
    EXPECT_EQ(run.State(), GameStateID::PrepareToBattle);
    // The key works once: if it survived, the following launch would skip the lobby too.
    EXPECT_FALSE(Platform::Preferences::HasKey(Arena::LobbySystem::SkipLobbyKey));
    EXPECT_FALSE(Dancing(run));  // danced in the lobby, stopped when it was left
    EXPECT_THAT(run.StateLines()[1], StartsWith("Menu -> Loading (frame 1,"));
}

TEST(MatchFlow, PausingResumingOrQuittingDeletesTheSkipLobbyKey) {
    // Each notification is sent alone, so a resume must delete the key even when no pause came
    // before it.
    const std::vector<std::pair<std::string, std::function<void(Platform::Scene&)>>> cases{
        {"pause", [](Platform::Scene& s) { s.NotifyApplicationPause(true); }},
        {"resume", [](Platform::Scene& s) { s.NotifyApplicationPause(false); }},
        {"quit", [](Platform::Scene& s) { s.NotifyApplicationQuit(); }},
    };
    for (const auto& [name, notify] : cases) {
        GameRun run(Returning(true));
        run.Start();
        ASSERT_EQ(run.State(), GameStateID::Menu) << name;
        // Written only after Start: a key present earlier would have been used up by the lobby,
        // and the run would no longer be in Menu.
        Platform::Preferences::SetString(Arena::LobbySystem::SkipLobbyKey, "true");
        notify(run.Scene());
        EXPECT_FALSE(Platform::Preferences::HasKey(Arena::LobbySystem::SkipLobbyKey)) << name;
    }
}

TEST(MatchFlow, StoppingAndStartingTheCharactersSetsEveryAgentsSpeed) {
    GameRun run(Returning(true));
    Platform::Preferences::SetString(Arena::LobbySystem::SkipLobbyKey, "true");
    run.Start();
    ASSERT_TRUE(run.FrameUntil([&] { return run.State() == GameStateID::Game; }));
    auto& game = run.Game();
    ASSERT_GE(game.UnitBases.size(), 2u);
    // Gives one agent a speed of its own to show that switching back on writes a fixed value: this
    // unit goes from 1.25 to 0 and then to 3.5, not back to 1.25.
    game.UnitBases[1]->NavMeshAgent->speed = 1.25f;

    auto signal = Platform::SignalHub::Get<Arena::EnableAllStateMachinesSignal>();
    // No frame runs between a dispatch and its checks, so the listeners have to change the speeds
    // during the call itself.
    signal->Dispatch(false);
    for (const auto& unit : game.UnitBases) EXPECT_EQ(unit->NavMeshAgent->speed, 0.0f);
    signal->Dispatch(true);
    for (const auto& unit : game.UnitBases) EXPECT_EQ(unit->NavMeshAgent->speed, 3.5f);
}

// Both runs enter MainCharacterChange in the same way; they differ only in whether the battle is
// completed while the delay is running.
TEST(MatchFlow, ACharacterChangeMovesTheCameraAndHoldsEveryoneForTheConfiguredDelay) {
    for (bool battleCompletes : {false, true}) {
        GameRun run(Returning(true));
        Platform::Preferences::SetString(Arena::LobbySystem::SkipLobbyKey, "true");
        run.Start();
        ASSERT_TRUE(run.FrameUntil([&] { return run.State() == GameStateID::Game; }));
        auto& game = run.Game();
        ASSERT_GE(game.UnitsInTeam[0].size(), 2u);
        // The new player is chosen before the state change, because entering the state aims the
        // camera at whoever GameData names at that moment. Team 0 needs a second member for this,
        // hence the assertion above.
        game.Player = game.UnitsInTeam[0][1];
        const double changed = run.Scene().GetTime().time;
        run.Bootstrap().ChangeGameState(GameStateID::MainCharacterChange);

        EXPECT_EQ(game.PlayerCamera->Follow.Get(), &game.Player->GetTransform());
        EXPECT_EQ(game.PlayerCamera->LookAt.Get(), &game.Player->GetTransform());
        for (const auto& unit : game.UnitBases) EXPECT_EQ(unit->NavMeshAgent->speed, 0.0f);
        // Set after the state was entered, so the flag has to count when the delay ends and not
        // just on entry.
        if (battleCompletes) game.BattleCompleted = true;
        const float delay = run.Bootstrap().config()->DelayBeforeChangePlayerCharacter;
        // Waits 0.05 s past the configured delay, about three frames, so the return to Game has
        // had time to happen. In the completed case the same wait shows that it does not.
        run.FrameUntil([&] { return run.Scene().GetTime().time - changed > delay + 0.05; });

        if (battleCompletes) {
            // With the battle completed the state is not left and the agents stay at zero, so
            // nobody starts moving again behind the result.
            EXPECT_EQ(run.State(), GameStateID::MainCharacterChange);
            for (const auto& unit : game.UnitBases) EXPECT_EQ(unit->NavMeshAgent->speed, 0.0f);
        } else {
            EXPECT_EQ(run.State(), GameStateID::Game);
            for (const auto& unit : game.UnitBases) EXPECT_EQ(unit->NavMeshAgent->speed, 3.5f);
        }
    }
}

}  // namespace
}  // namespace FlowTest
