// The state flow of the bootstrap: start-up order, hook lists, joined
// states, state changes (nested ones included), restart and save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vantor::GameStateID;

// Implements a single hook, so it must appear in one list only; the counter shows how often that
// hook really ran.
class UpdateOnlySystem : public Vantor::GameSystem {
public:
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

class InitAndExitSystem : public Vantor::GameSystem {
public:
    void OnInit() override {}
    void OnStateExit() override {}
};

// Overrides OnInit in a base between it and GameSystem.
class InitBase : public Vantor::GameSystem {
public:
    void OnInit() override {}
};
// Declares nothing itself. It shows that a hook overridden in an intermediate base still counts
// for the derived class.
class InheritsInit : public InitBase {};

// Every class's hooks are decided at compile time from the member types.
static_assert(Vantor::GameSystemHookMaskOf<UpdateOnlySystem>() == Vantor::HookOnUpdate);
// Equality, rather than a test for the two bits, also proves that no hook the class leaves alone
// is reported.
static_assert(Vantor::GameSystemHookMaskOf<InitAndExitSystem>() ==
              (Vantor::HookOnInit | Vantor::HookOnStateExit));
static_assert(Vantor::GameSystemHookMaskOf<InheritsInit>() == Vantor::HookOnInit);
static_assert(Vantor::GameSystemHookMaskOf<Recorder<1>>() == Vantor::AllGameSystemHooks);

// A system that means to run in every state says so, and then registers.
class EveryStateSystem : public Vantor::GameSystem {
public:
    static constexpr bool UsesComponentFrameHooks = true;
    void Update() override {}
};
static_assert(Vantor::CheckSystemFrameHooks<EveryStateSystem>());

// A namespace-scope initialiser has no statement of its own to call Register from, so a lambda
// does it and returns a dummy value. It has run by the time gtest starts the tests in this file.
const bool registered = [] {
    Vantor::GameSystemHooks::Register<UpdateOnlySystem>();
    Vantor::GameSystemHooks::Register<InitAndExitSystem>();
    Vantor::GameSystemHooks::Register<InheritsInit>();
    return true;
}();

using GameStateFlow = FrameworkScene;

TEST_F(GameStateFlow, SystemIsListedExactlyForTheHooksItsClassImplements) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    auto& updateOnly = AddSystem<UpdateOnlySystem>(menu, "UpdateOnly");
    AddSystem<InitAndExitSystem>(menu, "InitAndExit");
    AddSystem<InheritsInit>(menu, "InheritsInit");
    AddSystem<Recorder<1>>(menu, "All");
    Start();
    Frame();

    const auto& data = bootstrap->CurrentState()->GetData();
    // A list entry refers to a system, not to its scene object, so the cast crosses over to the
    // component side to reach the object's name. Those names are the ones given to AddSystem
    // above.
    auto names = [](const std::vector<Vantor::GameSystemRef>& list) {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(dynamic_cast<Platform::Component*>(s.Get())->GetSceneObject().Name());
        return out;
    };
    // ElementsAre checks order as well as membership: the systems come in the order they were
    // added, and the two classes without OnUpdate are absent.
    EXPECT_THAT(names(data.UpdatingSystems), ElementsAre("UpdateOnly", "All"));
    EXPECT_THAT(names(data.StateExitingSystems), ElementsAre("InitAndExit", "All"));
    // None of the three small classes overrides these five hooks, so only the recorder that
    // implements them all may be listed.
    for (const auto* list :
         {&data.StateEnteringSystems, &data.LateUpdatingSystems, &data.FixedUpdatingSystems,
          &data.TickingSystems, &data.GameEndingSystems})
        EXPECT_THAT(names(*list), ElementsAre("All"));
    // The once-only lists are spent once they ran.
    EXPECT_THAT(names(data.InitingSystems), IsEmpty());
    EXPECT_THAT(names(data.GameStartingSystems), IsEmpty());
    // One call, from Frame alone: the start itself adds no update.
    EXPECT_EQ(updateOnly.updates, 1);
}

TEST_F(GameStateFlow, StartUpRunsEveryOnGameStartBeforeTheFirstOnInitThenEntersTheLaunchState) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    AddSystem<Recorder<1>>(menu);
    Platform::SceneObject& game = AddState(GameStateID::Game);
    AddSystem<Recorder<2>>(game);
    RecordStateEvents(*bootstrap);
    Start();

    // S2 gets OnGameStart although its state is not entered, but no OnInit, which waits for the
    // first entry. StateEnterEvent goes out after the OnStateEnter hooks, so its listeners find
    // the systems already entered.
    EXPECT_THAT(NonFrameEntries(), ElementsAre("S1.OnGameStart", "S2.OnGameStart", "S1.OnInit",
                                               "S1.OnStateEnter", "StateEnterEvent(Menu)"));
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Menu);
    // The launch does not leave any state, so the last state is empty instead of repeating Menu.
    EXPECT_FALSE(bootstrap->GetLastGamestateID().has_value());
}

TEST_F(GameStateFlow, NoPerFrameHooksInTheFrameTheSceneStarts) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    AddSystem<Recorder<1>>(menu);
    Start();
    // Shows that the system was started, so the missing OnUpdate below cannot come from a system
    // that was never registered.
    EXPECT_THAT(EntriesWith("S1.OnInit"), ElementsAre("S1.OnInit"));
    EXPECT_THAT(EntriesWith("OnUpdate"), IsEmpty());

    Frame();
    EXPECT_THAT(EntriesWith("OnUpdate"), ElementsAre("S1.OnUpdate"));
}

TEST_F(GameStateFlow, SystemsOnInactiveObjectsAreNotRegisteredAndGetNoHooks) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    AddSystem<Recorder<1>>(menu, "Active");
    Platform::SceneObject& off = scene.CreateObject("Off", &menu.GetTransform());
    AddSystem<Recorder<2>>(off, "BeneathOff");
    Platform::SceneObject& offDirect = scene.CreateObject("OffDirect", &menu.GetTransform());
    // Covers the second way to be inactive: here the system sits on the switched-off object
    // itself, while the one above is on a child of such an object.
    offDirect.AddComponent<Recorder<3>>();
    off.SetActive(false);
    offDirect.SetActive(false);
    Start();
    Frame();

    EXPECT_EQ(bootstrap->TryGetSystem<Recorder<2>>(), nullptr);
    EXPECT_EQ(bootstrap->TryGetSystem<Recorder<3>>(), nullptr);
    EXPECT_NE(bootstrap->TryGetSystem<Recorder<1>>(), nullptr);
    EXPECT_THAT(EntriesWith("S2."), IsEmpty());
    EXPECT_THAT(EntriesWith("S3."), IsEmpty());
    EXPECT_EQ(bootstrap->CurrentState()->Systems().size(), 1u);
}

TEST_F(GameStateFlow, NestedStateComponentSharesItsSystemsWithTheOuterState) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    AddSystem<Recorder<1>>(menu);
    // Placing Game beneath Menu puts the second system under both state components. Menu therefore
    // counts two systems, its own and the nested one, and Game counts one.
    Platform::SceneObject& inner = AddState(GameStateID::Game, &menu);
    AddSystem<Recorder<2>>(inner);
    Start();

    auto& fsm = *bootstrap->Fsm();
    EXPECT_EQ(fsm.GetState(GameStateID::Menu).Systems().size(), 2u);
    EXPECT_EQ(fsm.GetState(GameStateID::Game).Systems().size(), 1u);
    // Shared, yet OnGameStart and OnInit reach the system once.
    EXPECT_THAT(EntriesWith("S2.OnGameStart"), ElementsAre("S2.OnGameStart"));
    // Menu, entered at the start, has already initialised the shared system. The single journal
    // entry afterwards shows that entering Game does not initialise it again.
    bootstrap->ChangeGameState(GameStateID::Game);
    EXPECT_THAT(EntriesWith("S2.OnInit"), ElementsAre("S2.OnInit"));
}

TEST_F(GameStateFlow, JoinedStateRunsBeforeTheJoiningStateButGetsNoEntryOnItsBehalf) {
    AddSystem<Recorder<1>>(AddState(GameStateID::Settings));  // S, joined at the beginning of A
    AddSystem<Recorder<2>>(AddState(GameStateID::Game, nullptr, {GameStateID::Settings}, {}));  // A
    AddSystem<Recorder<3>>(AddState(GameStateID::Menu));
    Start();
    Frame();
    Journal().clear();

    bootstrap->ChangeGameState(GameStateID::Game);
    // S1 is initialised ahead of S2 because Settings is joined at the beginning of Game. It gets
    // no OnStateEnter, since Settings itself has not become the current state.
    EXPECT_THAT(NonFrameEntries(),
                ElementsAre("S3.OnStateExit", "S1.OnInit", "S2.OnInit", "S2.OnStateEnter"));
    Journal().clear();
    Frame();
    EXPECT_THAT(EntriesWith("OnUpdate"), ElementsAre("S1.OnUpdate", "S2.OnUpdate"));

    Journal().clear();
    bootstrap->ChangeGameState(GameStateID::Settings);
    // Now Settings is entered in its own right, so S1 gets its OnStateEnter. No OnInit comes with
    // it, because the join already ran that, and S1 gets no OnStateExit for having been joined to
    // Game.
    EXPECT_THAT(NonFrameEntries(), ElementsAre("S2.OnStateExit", "S1.OnStateEnter"));
}

TEST_F(GameStateFlow, ReenteringTheCurrentStateExitsAndEntersWithoutAnotherInit) {
    AddSystem<Recorder<1>>(AddState(GameStateID::Game));
    // Launching straight into Game makes the change below a re-entry, with the one OnInit already
    // spent during Start.
    stateInstaller->SetLaunchStates({GameStateID::Game});
    RecordStateEvents(*bootstrap);
    Start();
    Journal().clear();

    bootstrap->ChangeGameState(GameStateID::Game);
    // Leaving and entering mirror each other: the exit event precedes the exit hooks, and the
    // enter event follows the enter hooks.
    EXPECT_THAT(NonFrameEntries(), ElementsAre("StateExitEvent(Game)", "S1.OnStateExit",
                                               "S1.OnStateEnter", "StateEnterEvent(Game)"));
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Game);
    // Re-entry counts as a full change, so the last and the current state are both Game.
    EXPECT_EQ(bootstrap->GetLastGamestateID(), GameStateID::Game);
}

TEST_F(GameStateFlow, ChangeFromInsideAnInitRunsNestedToCompletionFirst) {
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    Platform::SceneObject& loading = AddState(GameStateID::Loading);
    AddSystem<Recorder<2>>(loading, "First");
    auto& completer = AddSystem<Recorder<3>>(loading, "Completer");
    AddSystem<Recorder<4>>(loading, "Last");
    AddSystem<Recorder<5>>(AddState(GameStateID::Game));
    // The hook fires while Loading is still going through its OnInit calls, with S4 not yet
    // reached, so the nested change interrupts the outer one halfway.
    completer.onHook = [this](const std::string& hook) {
        if (hook == "OnInit") bootstrap->ChangeGameState(GameStateID::Game);
    };
    RecordStateEvents(*bootstrap);
    Start();
    Journal().clear();

    bootstrap->ChangeGameState(GameStateID::Loading);
    // During the nested change the exit event still names Menu while the exit hooks already go to
    // Loading's systems. S4 thus gets OnStateExit before its own OnInit. When control returns, the
    // outer change resumes where it stopped, with S4.OnInit and then Loading's enter hooks.
    EXPECT_THAT(
        NonFrameEntries(),
        ElementsAre("StateExitEvent(Menu)", "S1.OnStateExit", "S2.OnInit", "S3.OnInit",
                    // the nested change still sees Menu as current
                    "StateExitEvent(Menu)", "S2.OnStateExit", "S3.OnStateExit", "S4.OnStateExit",
                    "S5.OnInit", "S5.OnStateEnter", "StateEnterEvent(Game)",
                    // back in the outer change
                    "S4.OnInit", "S2.OnStateEnter", "S3.OnStateEnter", "S4.OnStateEnter",
                    "StateEnterEvent(Loading)"));
    // The outer change finishes last, yet the ids set by the nested one stand. The final
    // StateEnterEvent therefore names Loading while the current state is Game.
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Game);
    EXPECT_EQ(bootstrap->GetLastGamestateID(), GameStateID::Menu);
}

TEST_F(GameStateFlow, ChangeToAnUndeclaredStateLogsAndKeepsTheCurrentState) {
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    Start();
    ErrorCapture capture;
    bootstrap->ChangeGameState(GameStateID::Shop);
    ASSERT_EQ(capture.errors.size(), 1u);
    // The message has to name the requested state, since the current state does not reveal what
    // was asked for.
    EXPECT_THAT(capture.errors[0], ::testing::HasSubstr("Shop"));
    EXPECT_EQ(bootstrap->GetCurrentGamestateID(), GameStateID::Menu);
    // The exit already went out, as the old state's hooks ran.
    EXPECT_THAT(EntriesWith("S1.OnStateExit"), ElementsAre("S1.OnStateExit"));
}

TEST_F(GameStateFlow, GameRestartEndsTheGameBeforeSavingAndAsksForTheScene) {
    AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    // Game is declared but never entered here. It is present to show that OnGameEnd also reaches
    // systems outside the current state.
    AddSystem<Recorder<2>>(AddState(GameStateID::Game, nullptr, {GameStateID::Menu}, {}));
    Start();
    auto& s1 = *bootstrap->TryGetSystem<Recorder<1>>();
    // A change made by OnGameEnd must reach the stored record.
    s1.onHook = [&s1](const std::string& hook) {
        if (hook == "OnGameEnd") s1.Player()->LevelIndex = 7;
    };
    bootstrap->SaveEvent.Subscribe([] { Journal().push_back("SaveEvent"); });
    Journal().clear();

    bootstrap->GameRestart(0);
    // The order matters for the stored record: S1 sets LevelIndex to 7 in OnGameEnd, the save
    // comes after that, and loading the record below gives 7.
    EXPECT_THAT(NonFrameEntries(), ElementsAre("S1.OnGameEnd", "S2.OnGameEnd", "SaveEvent"));
    // GameRestart only leaves a request for scene 0 and does not load it within the call, so this
    // test can still use the scene afterwards.
    EXPECT_EQ(scene.PendingLoad(), 0);
    EXPECT_EQ(Vantor::PlayerDataInstaller::Load()->LevelIndex, 7);
}

TEST_F(GameStateFlow, GetSystemFindsTheExactClassOrFailsLoudly) {
    auto& system = AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    Start();
    EXPECT_EQ(&bootstrap->GetSystem<Recorder<1>>(), &system);
    // The two lookups fail differently: GetSystem throws when the class is absent, while
    // TryGetSystem returns null.
    EXPECT_THROW(bootstrap->GetSystem<Recorder<2>>(), std::out_of_range);
    // The registered recorder derives from GameSystem, yet asking for the base finds nothing,
    // because the lookup goes by exact class and does not search derived types.
    EXPECT_EQ(bootstrap->TryGetSystem<Vantor::GameSystem>(), nullptr);
}

// One way to break a valid scene. The name labels the case in gtest's output, spoil makes the
// damage before the start, and mentions is a piece of text the logged error must contain.
struct StartUpFault {
    const char* name;
    std::function<void(Platform::Scene&, Platform::SceneObject& states, Vantor::Bootstrap&)> spoil;
    const char* mentions;
};

// WithParamInterface is used because TestWithParam would bring in a second ::testing::Test base
// beside the one from the scene fixture.
class StartUpFaults : public FrameworkScene, public ::testing::WithParamInterface<StartUpFault> {};

TEST_P(StartUpFaults, LogOneErrorNamingTheFaultAndEnterNoState) {
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    AddSystem<Recorder<1>>(menu);
    // The scene is complete and valid up to this point, so the damage done here is the only reason
    // for the start to fail.
    GetParam().spoil(scene, *states, *bootstrap);
    ErrorCapture capture;
    Start();
    Frame();
    // The count is taken after a further frame, so a failed start must neither log its error again
    // nor set off follow-up errors.
    ASSERT_EQ(capture.errors.size(), 1u) << GetParam().name;
    EXPECT_THAT(capture.errors[0], ::testing::HasSubstr(GetParam().mentions));
    EXPECT_FALSE(bootstrap->GetCurrentGamestateID().has_value());
    EXPECT_THAT(EntriesWith("S1.OnInit"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Scene, StartUpFaults,
    ::testing::Values(
        StartUpFault{
            "two systems of one class",
            [](Platform::Scene& scene, Platform::SceneObject& states, Vantor::Bootstrap&) {
                // The duplicate hangs directly under the states root, outside Menu, so the
                // one-per-class rule has to hold across the hierarchy and not just within a state.
                scene.CreateObject("Again", &states.GetTransform()).AddComponent<Recorder<1>>();
            },
            "two game systems of class"},
        StartUpFault{"two systems on one object",
                     [](Platform::Scene& scene, Platform::SceneObject& states, Vantor::Bootstrap&) {
                         // The two recorders are of different classes, so the rule against
                         // duplicate classes cannot be what triggers. The object's name matters,
                         // as the expected message contains its path.
                         Platform::SceneObject& both =
                             scene.CreateObject("Both", &states.GetTransform());
                         both.AddComponent<Recorder<2>>();
                         both.AddComponent<Recorder<3>>();
                     },
                     "States/Both carries two game systems"},
        StartUpFault{"two components of one state",
                     [](Platform::Scene& scene, Platform::SceneObject& states, Vantor::Bootstrap&) {
                         // The object has a name of its own; the clash is in the state id passed
                         // to Set, which the Menu object has already declared.
                         scene.CreateObject("Menu2", &states.GetTransform())
                             .AddComponent<Vantor::GameStateComponent>()
                             .Set(GameStateID::Menu);
                     },
                     "two GameStateComponents declare state"},
        StartUpFault{"a join of an undeclared state",
                     [](Platform::Scene& scene, Platform::SceneObject& states, Vantor::Bootstrap&) {
                         scene.CreateObject("Game", &states.GetTransform())
                             .AddComponent<Vantor::GameStateComponent>()
                             .Set(GameStateID::Game, {GameStateID::Shop});
                     },
                     "which no GameStateComponent declares"},
        StartUpFault{
            "no progress installer",
            [](Platform::Scene& scene, Platform::SceneObject&, Vantor::Bootstrap& bootstrap) {
                // DestroyNow removes the installer at once, so it is already gone when Start looks
                // for progress to inject.
                scene.DestroyNow(*bootstrap.GetComponent<Vantor::PlayerDataInstaller>());
            },
            "no PlayerData to inject"},
        StartUpFault{"no configuration",
                     [](Platform::Scene&, Platform::SceneObject&, Vantor::Bootstrap& bootstrap) {
                         bootstrap.SetConfig(nullptr);
                     },
                     "has no config"}),
    [](const ::testing::TestParamInfo<StartUpFault>& info) {
        // gtest accepts only letters, digits and underscores in a case name, so "no configuration"
        // becomes "no_configuration". The names must also stay distinct after this replacement.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace VantorTest
