// The game's sounds: a real throw that hits a character sounds the throw, the
// hit and the burst; the settings switch and the stored flag silence them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "balls/BallBase.h"
#include "characters/UnitBase.h"
#include "data/SwapTeamSignal.h"
#include "platform/assets/Resources.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "snippets/settings/GameSounds.h"
#include "snippets/settings/SettingsUI.h"
#include "support/TestSupport.h"

namespace Snippets::Settings {
namespace {

using Platform::Audio;
using Platform::Preferences;

// Checks which sounds the game records, and in what order, when balls are thrown, land in a hand
// or hit someone. GameSounds watches the scene and the signals, and the tests either play a
// physical throw or dispatch the hit signal themselves, then compare the list from Heard.
// Preferences, signal listeners and audio state are shared by the whole process, so SetUp and
// TearDown both clear them. A frame is run after the sounds component is added and before anything
// is expected of it.
constexpr float Frame60 = 1.0f / 60.0f;

// Keeps the order of playing and any repeats, so a comparison checks the sequence as well as the
// names.
std::vector<std::string> Heard() {
    std::vector<std::string> names;
    for (const Platform::SoundRecord& r : Audio::Recorded()) names.push_back(r.name);
    return names;
}

class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Open({});
        // A sound flag left by another test would otherwise start this one muted.
        Preferences::DeleteAll();
        Platform::SignalHub::ForgetAll();
        Audio::SetMuted(false);
        Audio::ClearRecorded();
        bank = Platform::Resources::Load<Platform::SoundBank>("Sounds/GameSounds");
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the bank without checking it.
        ASSERT_NE(bank, nullptr);
    }
    void TearDown() override {
        Preferences::DeleteAll();
        // Drops listeners that captured a test's local variables by reference; a later dispatch
        // would reach variables that no longer exist.
        Platform::SignalHub::ForgetAll();
        Audio::SetMuted(false);
        Audio::ClearRecorded();
    }

    // Without a panel the component has just the stored flag to go by, which is enough for the
    // tests that press no switch.
    GameSounds& AddSounds(SettingsUI* panel = nullptr) {
        GameSounds& sounds = scene.CreateObject("Sounds").AddComponent<GameSounds>();
        sounds.bank = bank;
        sounds.settingsPanel = panel;
        return sounds;
    }
    SettingsUI& AddPanel() {
        Platform::SceneObject& o = scene.CreateObject("Settings");
        Platform::SceneObject& b = scene.CreateObject("Sound", &o.GetTransform());
        b.AddComponent<Platform::Image>();
        soundButton = &b.AddComponent<Platform::Button>();
        SettingsUI& panel = o.AddComponent<SettingsUI>();
        panel._soundButton = soundButton;
        return panel;
    }
    Arena::UnitBase& Unit(glm::vec3 at, int team) {
        Platform::Template* unit = Platform::Resources::Load<Platform::Template>("Templates/Unit");
        // The quaternion is written w first, so this is the identity and the unit faces +z.
        Platform::SceneObject& o = scene.Instantiate(*unit, at, glm::quat(1, 0, 0, 0));
        Arena::UnitBase* u = o.GetComponent<Arena::UnitBase>();
        u->SetTeamID(team);
        return *u;
    }
    // A ball in front of `thrower`, flying along +z at `target`.
    void Throw(Arena::UnitBase& thrower) {
        Platform::Template* ball =
            Platform::Resources::Load<Platform::Template>("Templates/StandartBall");
        // A fatal assertion in a helper returns from the helper alone; the test goes on and fails
        // at its own hit count.
        ASSERT_NE(ball, nullptr);
        // One unit up and one ahead of the thrower, with no rotation, so the ball points along +z
        // at a target further down that axis.
        Platform::SceneObject& o = scene.Instantiate(
            *ball, thrower.GetTransform().Position() + glm::vec3(0, 1, 1), glm::quat(1, 0, 0, 0));
        Arena::BallBase* b = o.GetComponent<Arena::BallBase>();
        ASSERT_NE(b, nullptr);
        b->SetTeamID(thrower.TeamID());
        b->CurrentUnit = &thrower;
        // The team and the holder are set before this frame, and the ball gets one frame in the
        // scene before it is shot.
        scene.Frame(Frame60);
        b->Shoot();
    }

    Platform::Scene scene;
    Platform::SoundBank* bank = nullptr;
    Platform::Button* soundButton = nullptr;
    TestSupport::LogCapture log;
};

TEST_F(GameSoundsTest, AThrowThatHitsSoundsTheThrowTheHitAndTheBurst) {
    Platform::SceneObject& floor = scene.CreateObject("Floor");
    // Half a unit down, so a box one unit high has its top at y = 0, where the units are placed.
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.GetTransform().SetLocalScale({40, 1, 40});
    floor.AddComponent<Platform::BoxCollider>();
    floor.AddComponent<Platform::NavMeshSource>();
    scene.GetService<Platform::PhysicsWorld>().SetLayerCollision(12, 8, false);
    // Built after the floor has become a source for the mesh and before the units are placed on
    // it.
    scene.GetService<Platform::Navigation>().Build();
    AddSounds();
    Arena::UnitBase& thrower = Unit({0, 0, 0}, 0);
    Arena::UnitBase& target = Unit({0, 0, 6}, 1);
    int hits = 0;
    // Counts a hit on the target alone; a hit on another unit leaves the loop below running.
    Platform::SignalHub::Get<Arena::SwapTeamSignal>()->AddListener(
        [&](Arena::UnitBase* unit, std::int32_t) { hits += unit == &target; });
    scene.Frame(Frame60);
    Throw(thrower);
    // Waits at most 180 frames, three seconds, and stops at the first hit.
    for (int i = 0; i < 180 && hits == 0; ++i) scene.Frame(Frame60);
    // One more frame lets a sound that follows the hit get into the record.
    scene.Frame(Frame60);
    ASSERT_EQ(hits, 1) << "the ball never reached the target";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"throw", "hit", "burst"}));
}

TEST_F(GameSoundsTest, ABallLandingInAHandSoundsOnePickUp) {
    AddSounds();
    Arena::UnitBase& holder = Unit({0, 0, 0}, 0);
    Platform::Template* ball =
        Platform::Resources::Load<Platform::Template>("Templates/StandartBall");
    Arena::BallBase* b =
        scene.Instantiate(*ball, {3, 0, 0}, glm::quat(1, 0, 0, 0)).GetComponent<Arena::BallBase>();
    scene.Frame(Frame60);
    EXPECT_TRUE(Audio::Recorded().empty()) << "a ball lying on the ground is silent";
    b->CurrentUnit = &holder;
    // Three frames with the same holder must give one sound: the change of holder is what sounds,
    // not the holding.
    for (int i = 0; i < 3; ++i) scene.Frame(Frame60);
    EXPECT_EQ(Heard(), std::vector<std::string>{"pickup"});
}

TEST_F(GameSoundsTest, TheSwitchSilencesAndRestoresTheGame) {
    SettingsUI& panel = AddPanel();
    AddSounds(&panel);
    scene.Frame(Frame60);
    // Dispatches the hit directly with no unit, so the switch can be tested without a throw.
    auto hit = [] { Platform::SignalHub::Get<Arena::SwapTeamSignal>()->Dispatch(nullptr, 1); };
    hit();
    EXPECT_EQ(Heard(), std::vector<std::string>{"hit"});
    soundButton->Press();
    EXPECT_TRUE(Audio::IsMuted());
    hit();
    EXPECT_EQ(Heard(), std::vector<std::string>{"hit"}) << "silent while off";
    soundButton->Press();
    // The list grows from one hit to two, not three: the hit made while muted is dropped, not
    // played late.
    hit();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"hit", "hit"}));
}

TEST_F(GameSoundsTest, AStoredOffStartsTheGameSilent) {
    // Written before the component exists. No panel is added, so the sounds must honour the stored
    // flag without one.
    Preferences::SetInt("game.sound.state", 0);
    AddSounds();
    scene.Frame(Frame60);
    Platform::SignalHub::Get<Arena::SwapTeamSignal>()->Dispatch(nullptr, 1);
    EXPECT_TRUE(Audio::Recorded().empty());
}

TEST_F(GameSoundsTest, EveryEventHasASoundInTheShippedBank) {
    for (std::string_view name :
         {GameSounds::ThrowSound, GameSounds::HitSound, GameSounds::BurstSound,
          GameSounds::PickUpSound, GameSounds::TickSound, GameSounds::GoSound, GameSounds::WinSound,
          GameSounds::LossSound}) {
        const Platform::Sound* sound = bank->Find(name);
        // Stops at the first missing name, because the lines below dereference the sound.
        ASSERT_NE(sound, nullptr) << name;
        // The lower limit catches an empty or nearly empty sound, which a lookup by name would
        // accept.
        EXPECT_GT(sound->Duration(), 0.03f) << name;
        EXPECT_LT(sound->Duration(), 1.5f) << name << ": effects stay short";
    }
}

}  // namespace
}  // namespace Snippets::Settings
