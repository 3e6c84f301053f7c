// Injection of the shared objects into the systems' fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

// Checks which shared objects end up in which system fields once Start() has run on a scene built
// by hand. The small systems expose inherited fields through getters, and the tests compare
// addresses, so a copy of a screen or of the configuration would fail. The cases cover the choice
// among several fitting objects, a field nothing fits, a replaced configuration, and the moment of
// injection relative to OnGameStart. The last test calls the injection loop directly with empty
// input.
class TestGameUIScreen : public Vantor::UIScreen {};
class TestLobbyUIScreen : public Vantor::UIScreen {};

class MovementLikeSystem : public Vantor::GameSystemWithScreen<TestGameUIScreen> {
public:
    TestGameUIScreen* Screen() const { return screen.Get(); }
    Arena::GameConfig* Config() const { return config; }
    Arena::GameData* Game() const { return game.Get(); }
};
class SwapLikeSystem : public Vantor::GameSystemWithScreen<TestGameUIScreen> {
public:
    TestGameUIScreen* Screen() const { return screen.Get(); }
};
// A system with an own field of a base type, and one no object fits.
class AnyScreenSystem : public Vantor::GameSystem {
public:
    Platform::Ref<Vantor::UIScreen> anyScreen;
    Platform::Ref<Platform::SceneObject> target;
    void VisitFields(Platform::FieldVisitor& v) override {
        // Hands the base class's fields to the visitor before its own two; ForgetfulSystem is the
        // counterpart without this call.
        GameSystem::VisitFields(v);
        v.Field("anyScreen", anyScreen);
        v.Field("target", target);
    }
};

// Lists a field of its own but forgets the base class's fields.
class ForgetfulSystem : public Vantor::GameSystemWithScreen<TestGameUIScreen> {
public:
    Platform::Ref<TestLobbyUIScreen> lobby;
    void VisitFields(Platform::FieldVisitor& v) override { v.Field("lobby", lobby); }
    TestGameUIScreen* Screen() const { return screen.Get(); }
    Arena::PlayerData* Player() const { return player.Get(); }
    Arena::GameConfig* Config() const { return config; }
    Arena::GameData* Game() const { return game.Get(); }
};

// Initialising this constant runs the registrations during static initialisation, before a test
// body can run; the returned true only gives it a value.
const bool registered = [] {
    Vantor::GameSystemHooks::Register<ForgetfulSystem>();
    Vantor::GameSystemHooks::Register<MovementLikeSystem>();
    Vantor::GameSystemHooks::Register<SwapLikeSystem>();
    Vantor::GameSystemHooks::Register<AnyScreenSystem>();
    return true;
}();

using Injection = FrameworkScene;

TEST_F(Injection, SystemsWithAScreenShareTheOneScreenOfThatClass) {
    Platform::SceneObject& gameScreen = scene.CreateObject("GameScreen", &ui->GetTransform());
    scene.CreateObject("Content", &gameScreen.GetTransform());
    auto& screen = gameScreen.AddComponent<TestGameUIScreen>();
    // The lobby screen comes second under ui, and the anyScreen check below relies on that order.
    Platform::SceneObject& lobbyScreen = scene.CreateObject("LobbyScreen", &ui->GetTransform());
    scene.CreateObject("Content", &lobbyScreen.GetTransform());
    auto& lobby = lobbyScreen.AddComponent<TestLobbyUIScreen>();
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    auto& movement = AddSystem<MovementLikeSystem>(menu, "Movement");
    auto& swap = AddSystem<SwapLikeSystem>(menu, "Swap");
    auto& any = AddSystem<AnyScreenSystem>(menu, "Any");
    auto& forgetful = AddSystem<ForgetfulSystem>(menu, "Forgetful");
    Platform::SceneObject& marker = scene.CreateObject("Marker");
    // Set before Start(), so the check afterwards shows that injection leaves an unmatched field
    // alone instead of clearing it to null.
    any.target = Platform::Ref<Platform::SceneObject>(&marker);
    Start();

    EXPECT_EQ(movement.Screen(), &screen);
    EXPECT_EQ(swap.Screen(), &screen);
    EXPECT_EQ(movement.Config(), &config);
    EXPECT_EQ(movement.Game(), bootstrap->GameData());
    // Both screens fit a UIScreen field: the later one in the list stays.
    EXPECT_EQ(any.anyScreen.Get(), &lobby);
    // A field no object fits keeps what the scene gave it.
    EXPECT_EQ(any.target.Get(), &marker);
    // The framework's fields arrive even when VisitFields leaves them out.
    EXPECT_EQ(forgetful.Screen(), &screen);
    EXPECT_EQ(forgetful.Player(), bootstrap->PlayerData());
    EXPECT_EQ(forgetful.Config(), &config);
    EXPECT_EQ(forgetful.Game(), bootstrap->GameData());
    EXPECT_EQ(forgetful.lobby.Get(), &lobby);
}

TEST_F(Injection, AnAdditionalConfigurationReplacesTheBootstrapsInEverySystem) {
    Arena::GameConfig other;
    // The list takes the address of a local, and must have it before Start() injects. Systems of
    // two different states then get it, while bootstrap->config() still answers with the fixture's
    // own.
    injections->AdditionalInjections().push_back(&other);
    Platform::SceneObject& menu = AddState(GameStateID::Menu);
    auto& a = AddSystem<Recorder<1>>(menu);
    auto& b = AddSystem<Recorder<2>>(AddState(GameStateID::Game));
    Start();
    EXPECT_EQ(a.Config(), &other);
    EXPECT_EQ(b.Config(), &other);
    EXPECT_EQ(bootstrap->config(), &config);
}

TEST_F(Injection, InjectionHappensBeforeTheFirstOnGameStart) {
    auto& system = AddSystem<Recorder<1>>(AddState(GameStateID::Menu));
    // Starts as false, so the test also fails if OnGameStart never comes.
    bool hadEverything = false;
    // The fields are sampled inside the hook: looking at them after Start() would pass even if
    // injection came too late.
    system.onHook = [&](const std::string& hook) {
        if (hook == "OnGameStart")
            hadEverything = system.Player() && system.Config() && system.Game();
    };
    Start();
    EXPECT_TRUE(hadEverything);
}

TEST(InjectionLoop, DoesNothingWithoutSystemsOrObjects) {
    Arena::GameData data;
    // First no systems and one object, then a single null system and no objects. Nothing is
    // compared; the test passes by getting through both calls.
    Vantor::InjectionsInstaller::Inject({}, {&data});
    Vantor::InjectionsInstaller::Inject({nullptr}, {});
    SUCCEED();
}

}  // namespace
}  // namespace VantorTest
