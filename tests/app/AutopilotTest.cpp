// The autopilot plays the real game scene, through the input layer only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Program.h"
#include "balls/BallBase.h"
#include "characters/UnitBase.h"
#include "data/SwapTeamSignal.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneList.h"
#include "platform/scene/Transform.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Joystick.h"
#include "support/TestSupport.h"

namespace {

using Arena::App::Autopilot;
constexpr float FrameTime = 1.0f / 60.0f;

// Progress of a player past the tutorial, at level 1 of the loop.
void StoreLevelOneProgress(const std::filesystem::path& prefs) {
    std::vector<std::string> args = {
        "arena",        "progress", "set",         "TutorialCompleted=true",
        "LevelIndex=0", "--prefs",  prefs.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_EQ(Arena::App::RunProgram(static_cast<int>(argv.size()), argv.data()), 0);
    Platform::Preferences::Open(prefs);
}

Vantor::Bootstrap* Boot() {
    return Vantor::Bootstrap::Instance();
}
Arena::UnitBase* Me() {
    Vantor::Bootstrap* b = Boot();
    return b && b->GameData() ? b->GameData()->Player.Get() : nullptr;
}
bool InBattle() {
    Vantor::Bootstrap* b = Boot();
    return b && b->GetCurrentGamestateID() == Vantor::GameStateID::Game;
}

// One seeded match from the lobby of level 1, the autopilot playing; a
// frame hook may watch.
class AutopilotMatch : public ::testing::Test {
protected:
    void SetUp() override { Platform::Input::Reset(); }
    void TearDown() override {
        Platform::Input::Reset();
        Platform::Random::Seed(Platform::Random::DefaultSeed);
    }

    // Plays until `done` holds or `maxFrames` have run; returns the frames run.
    template <class Done>
    int Play(std::uint64_t seed, int maxFrames, Done done) {
        // Every run starts from the same stored progress.
        StoreLevelOneProgress(dir.Path() / ("prefs-" + std::to_string(runs++) + ".json"));
        Platform::Random::Seed(seed);
        Platform::Input::Reset();
        Platform::SceneList scenes({"Scenes/Game"});
        scenes.Load(0);
        Autopilot autopilot;
        int frame = 0;
        for (; frame < maxFrames && !done(*scenes.Current()); ++frame) {
            Platform::Input::BeginFrame();
            autopilot.Step(*scenes.Current());
            scenes.Frame(FrameTime);
        }
        counts = autopilot.GetCounts();
        return frame;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Autopilot::Counts counts;
    int runs = 0;
};

TEST_F(AutopilotMatch, PicksUpABallAndConvertsAnEnemyOnLevelOneWithinAMinute) {
    constexpr int Bound = 60 * 60;  // a minute of game time, lobby and countdown included
    bool pickedUp = false, converted = false;
    double longestStand = 0.0, standSince = -1.0;
    glm::vec3 standAt{0.0f};
    std::vector<Platform::Ref<Arena::BallBase>> thrown;
    Platform::Ref<Arena::BallBase> inHand;
    bool subscribed = false;

    int frames = Play(20261223, Bound, [&](Platform::Scene& scene) {
        Arena::UnitBase* me = Me();
        if (!me || !InBattle()) return false;
        if (!subscribed) {
            // A conversion by one of the autopilot's balls: it is still in
            // flight, thrown by the player's character, when the hit is told.
            Platform::SignalHub::Get<Arena::SwapTeamSignal>()->AddListener(
                [&](Arena::UnitBase*, std::int32_t) {
                    for (auto& ball : thrown)
                        if (ball && ball->IsFlying() && ball->CurrentUnit.Get() == Me())
                            converted = true;
                });
            subscribed = true;
        }
        // Balls leaving the player's hand are the autopilot's throws.
        if (me->BallInHand) pickedUp = true;
        if (inHand && !me->BallInHand && inHand->IsFlying()) thrown.push_back(inHand);
        inHand = me->BallInHand;
        // How long it stood still with the stick held over: a wall would show here.
        double now = scene.GetTime().time;
        glm::vec3 at = me->GetTransform().Position();
        bool steering = Platform::Input::PointerHeld() && glm::length(at - standAt) < 0.3f;
        if (!steering) {
            standAt = at;
            standSince = now;
        }
        longestStand = std::max(longestStand, now - standSince);
        return converted;
    });

    EXPECT_TRUE(pickedUp);
    EXPECT_TRUE(converted) << "no conversion by the autopilot in " << frames << " frames";
    EXPECT_LT(longestStand, 3.0) << "it stood still against something with the stick held";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// The stick drops a held finger whenever it hides, as it does for a moment
// when the player's character is hit and a team mate takes over; the
// autopilot must press again, as a person whose stick stopped answering
// does, or it stands still for the rest of the match.
TEST_F(AutopilotMatch, PressesTheStickAgainAfterItLetGo) {
    constexpr int Bound = 60 * 60;
    int droppedAt = -1, frame = 0;
    glm::vec3 droppedFrom{0.0f};
    bool draggingAgain = false, walkedOn = false;
    Play(20261223, Bound, [&](Platform::Scene& scene) {
        ++frame;
        Arena::UnitBase* me = Me();
        Platform::Joystick* stick =
            Boot() && Boot()->GameData() ? Boot()->GameData()->Joystick.Get() : nullptr;
        if (!me || !stick || !InBattle()) return false;
        if (droppedAt < 0) {
            // Mid-walk, between two of the autopilot's looks.
            if (stick->IsDragging() && scene.GetTime().time > 3.0) {
                stick->SetEnabled(false);
                stick->SetEnabled(true);
                EXPECT_FALSE(stick->IsDragging());
                droppedAt = frame;
                droppedFrom = me->GetTransform().Position();
            }
            return false;
        }
        draggingAgain = draggingAgain || stick->IsDragging();
        walkedOn = glm::distance(me->GetTransform().Position(), droppedFrom) > 1.0f;
        return walkedOn || frame - droppedAt > 120;
    });
    ASSERT_GE(droppedAt, 0) << "the autopilot never held the stick in the battle";
    EXPECT_TRUE(draggingAgain) << "the finger was not pressed again";
    EXPECT_TRUE(walkedOn) << "the character stood still for two seconds after the stick let go";
}

class AutopilotReplay : public AutopilotMatch {
protected:
    // Where the player's character stood, once a second, over the lobby, the
    // countdown and the first seconds of the battle.
    std::vector<glm::vec3> Run(std::uint64_t seed) {
        std::vector<glm::vec3> trace;
        Play(seed, 12 * 60, [&](Platform::Scene& scene) {
            if (scene.GetTime().frameCount % 60 == 0)
                trace.push_back(Me() ? Me()->GetTransform().Position() : glm::vec3(-1.0f));
            return false;
        });
        return trace;
    }
};

TEST_F(AutopilotReplay, TheSameSeedPlaysTheSameMatch) {
    std::vector<glm::vec3> first = Run(99);
    std::vector<glm::vec3> second = Run(99);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(glm::vec3)), 0) << "second " << i;
}

}  // namespace
