// The character's brain: initial states from the templates, the nine states
// in place, and switching through EnableStateMachine.
#include "characters/UnitStateMachine.h"
#include "game/characters/AIFixture.h"

namespace Arena::AITest {
namespace {

using UnitStateMachineTest = AIScene;

// Instantiating the template already enables the brain, so the state can be read before a single
// frame has run.
TEST_F(UnitStateMachineTest, AComputerCharacterIsIdleTheMomentItIsInstantiated) {
    // Before the spawner gives it a team number.
    SceneObject& object = scene.Instantiate(*unitTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    UnitBase& unit = *object.GetComponent<UnitBase>();
    ASSERT_TRUE(unit.UnitStateMachine);
    EXPECT_EQ(unit.UnitStateMachine->UnitBase(), &unit);
    EXPECT_EQ(unit.UnitStateMachine->CurrentStateKey(), PersonStates::Idle);
    EXPECT_EQ(unit.UnitStateMachine->currentState, PersonStates::Idle)
        << "the debug mirror follows";
    // Half a second of ticks with StartToBattle unset must not move the character out of Idle.
    Frames(30);
    EXPECT_EQ(StateOf(unit), PersonStates::Idle) << "no battle yet";
    // front() is evaluated only when the check fails, because gtest builds the message on failure
    // alone; with an empty list it is never reached.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(UnitStateMachineTest, ThePlayersCharacterWaitsDisabledAndFreezesWhenEnabled) {
    Platform::Template* playerTemplate =
        Platform::Resources::Load<Platform::Template>("Templates/PlayerCharacter");
    ASSERT_NE(playerTemplate, nullptr);
    UnitBase& player = *scene.Instantiate(*playerTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0))
                            .GetComponent<UnitBase>();
    ASSERT_TRUE(player.UnitStateMachine);
    // The player template ships with the brain disabled, so its states are not built and the
    // current key is an empty optional rather than some default state.
    EXPECT_FALSE(player.UnitStateMachine->Enabled());
    EXPECT_FALSE(player.UnitStateMachine->CurrentStateKey().has_value())
        << "no state before it is enabled";

    // The player's set-up: it becomes GameData.Player, then its brain is enabled.
    game->Player = &player;
    // Given before the brain is enabled, so that entering Freezing has a destination to drop.
    player.NavMeshAgent->SetDestination({10, 0, 10});
    player.UnitStateMachine->SetEnabled(true);
    EXPECT_EQ(StateOf(player), PersonStates::Freezing);
    EXPECT_FALSE(player.NavMeshAgent->hasPath()) << "freezing drops the player character's path";
    // The same flag sends an idle computer character after a ball within one frame; here ten
    // frames must change nothing.
    game->StartToBattle = true;
    Frames(10);
    EXPECT_EQ(StateOf(player), PersonStates::Freezing) << "no AI runs for the player";
}

TEST_F(UnitStateMachineTest, EnableStateMachineSwitchesAndNeverTouchesTheComponent) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    UnitStateMachine& brain = *unit.UnitStateMachine;

    // Fallen is passed along with false to show that the state argument is ignored then: the unit
    // freezes and its Fallen flag stays unset.
    brain.EnableStateMachine(false, PersonStates::Fallen);
    EXPECT_EQ(StateOf(unit), PersonStates::Freezing)
        << "inactive means Freezing, whatever the state asked";
    EXPECT_FALSE(unit.Fallen);
    EXPECT_TRUE(brain.Enabled());

    // With true the requested state is entered, and entering it sets the unit's Fallen flag.
    brain.EnableStateMachine(true, PersonStates::Fallen);
    EXPECT_EQ(StateOf(unit), PersonStates::Fallen);
    EXPECT_TRUE(unit.Fallen);
    EXPECT_TRUE(brain.Enabled());

    // Starts from Fallen, so this also covers leaving the fall: the flag must be cleared on the
    // way to Freezing. The component stays enabled through all three calls.
    brain.EnableStateMachine(false, PersonStates::Idle);
    EXPECT_EQ(StateOf(unit), PersonStates::Freezing);
    EXPECT_FALSE(unit.Fallen) << "leaving the fall stands the character up";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(UnitStateMachineTest, EveryStateIsBuiltAndReachable) {
    UnitBase& unit = Spawn(1, {0, 0, 0});
    // A second character at a distance, so that the states concerned with an enemy have someone
    // else in the scene.
    Spawn(2, {5, 0, 5});
    // Eight of the nine states; FindFreeBall is switched to separately below because it moves on
    // during its own entry.
    for (PersonStates s : {PersonStates::Idle, PersonStates::Freezing,
                           PersonStates::MoveToTargetBall, PersonStates::FindEnemyTeamCharacter,
                           PersonStates::MoveToTargetCharacter, PersonStates::ShootBallToTarget,
                           PersonStates::RunAwayFromEnemyWithBall, PersonStates::Fallen}) {
        Switch(unit, s);
        // Asks only that some state is current, not that it is still s, since a state may switch
        // onwards while being entered.
        EXPECT_TRUE(unit.UnitStateMachine->CurrentStateKey().has_value());
    }
    // FindFreeBall decides on entry: with no ball anywhere the character wanders.
    Switch(unit, PersonStates::FindFreeBall);
    EXPECT_EQ(StateOf(unit), PersonStates::RunAwayFromEnemyWithBall);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(UnitStateMachineTest, ASwitchBeforeTheStatesAreBuiltIsRefusedWithAnError) {
    Platform::Template* playerTemplate =
        Platform::Resources::Load<Platform::Template>("Templates/PlayerCharacter");
    UnitBase& player = *scene.Instantiate(*playerTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0))
                            .GetComponent<UnitBase>();
    // EnableStateMachine does not enable the component, so the disabled player brain still has no
    // states. The switch is refused with an error, no state is entered, and Fallen stays false.
    player.UnitStateMachine->EnableStateMachine(true, PersonStates::Fallen);
    EXPECT_FALSE(player.UnitStateMachine->CurrentStateKey().has_value());
    EXPECT_FALSE(player.Fallen);
    EXPECT_TRUE(log.HasErrorContaining("no state is registered"));
}

TEST_F(UnitStateMachineTest, TheBattleStartSendsIdleCharactersLookingForBalls) {
    config.ChanceMovingToFreeBall = 100;  // the walk is certain (but for a draw of exactly 1)
    UnitBase& unit = Spawn(1, {0, 0, 0});
    // The spawner is in place before the battle starts, so the Idle check below shows that the
    // character waits for the flag and not for a ball.
    AddSpawner(1, {6, 0, 0});
    Frames(5);
    EXPECT_EQ(StateOf(unit), PersonStates::Idle);
    game->StartToBattle = true;
    // One frame has to be enough to go from Idle to walking, with FreeBall already set to a
    // target.
    Frames(1);
    EXPECT_EQ(StateOf(unit), PersonStates::MoveToTargetBall);
    EXPECT_TRUE(unit.FreeBall);
}

// A plain TEST without the AIScene fixture, because both cases need a scene without running match
// data. The log is shared, so the first block must leave it empty for the error in the second to
// count as the second's own.
TEST(UnitStateMachineWithoutMatch, AGalleryCharacterStandsIdleAndOneEnabledTooEarlyIsReported) {
    TestSupport::LogCapture log;
    Platform::Template* unitTemplate =
        Platform::Resources::Load<Platform::Template>("Templates/Unit");
    {
        // No framework root at all: a showcase, no match, no complaint.
        Scene scene{"Gallery"};
        UnitBase& unit = *scene.Instantiate(*unitTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0))
                              .GetComponent<UnitBase>();
        // Ticking is covered as well as enabling: Idle has to cope with the absence of match data
        // on every frame.
        for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(unit.UnitStateMachine->CurrentStateKey(), PersonStates::Idle);
        EXPECT_TRUE(log.Errors().empty());
    }
    {
        // A root that has not started yet has no match data to hand out.
        Scene scene{"Early"};
        // No frame is run after adding it, so the Bootstrap exists but has not started when the
        // unit's brain is enabled by Instantiate on the next line. Running a frame in between
        // would remove the case under test.
        scene.CreateObject("Bootstrap").AddComponent<Vantor::Bootstrap>();
        scene.Instantiate(*unitTemplate, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(log.HasErrorContaining("enabled before the Bootstrap started"));
    }
}

}  // namespace
}  // namespace Arena::AITest
