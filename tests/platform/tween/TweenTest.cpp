/*
 * Drives tweens through a real scene in fixed steps and checks the values they write, their state
 * flags and their callbacks. A Tween is a handle: the factory functions start the work, the
 * scene's TweenService advances it during Scene::Frame, and the handle can later kill, rewind or
 * restart it. Tweens are tied to a transform and end with it. The last part awaits tweens from
 * routines and fixes in which frame a waiting routine resumes.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/Scene.h"
#include "platform/services/Random.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenService.h"

namespace Platform {
namespace {

// Seconds per step, so ten frames make one second. Sums of 0.1f are not exact, which is why tests
// often run a frame more than the duration needs: 11 frames for a 1 s move.
constexpr float Frame = 0.1f;

class TweenTest : public ::testing::Test {
protected:
    // Declaration order matters: `box` and `t` are references obtained from `scene`, so it has to
    // be built first. Both dangle once a test destroys the box.
    Scene scene{"Tweens"};
    SceneObject& box = scene.CreateObject("Box");
    Transform& t = box.GetTransform();

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Frame(Frame);
    }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TweenTest, MoveReachesTargetAndCompletesOnce) {
    int completions = 0;
    Tween move =
        Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Run(5);
    // Five frames are 0.5 s of a 1 s linear move from 0 to 10, hence 5.
    ExpectNear(t.Position(), {5, 0, 0}, 1e-3f);
    EXPECT_TRUE(move.IsPlaying());
    Run(6);
    ExpectNear(t.Position(), {10, 0, 0});
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(move.IsComplete());
    // By default a finished tween is also released, so it is complete but no longer active;
    // SetAutoKill(false) changes that.
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(scene.GetService<TweenService>().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithoutCompletingLeavesValueMidwayAndSkipsCallback) {
    int completions = 0;
    Tween move =
        Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Run(4);
    move.Kill();
    // A copy of where the kill left the box, to compare with after ten more frames.
    glm::vec3 at = t.Position();
    EXPECT_GT(at.x, 1.0f);
    EXPECT_LT(at.x, 9.0f);
    Run(10);
    ExpectNear(t.Position(), at);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsActive());
    // Killed and finished tweens are both inactive; IsComplete is what tells them apart.
    EXPECT_FALSE(move.IsComplete());
}

TEST_F(TweenTest, KillWithCompleteJumpsToEndAndCallsBackOnce) {
    int completions = 0;
    Tween move = Tween::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Run(2);
    // Finishing by hand applies the end value and runs the callback within this call, without
    // waiting for a frame.
    move.Kill(true);
    ExpectNear(t.Position(), {10, 0, 0});
    EXPECT_EQ(completions, 1);
    move.Kill(true);  // already over: nothing more
    Run(10);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(move.IsComplete());
}

TEST_F(TweenTest, KillWithCompleteBeforeDelayEndsStillLandsOnEnd) {
    t.SetPosition({1, 0, 0});
    Tween move = Tween::Move(t, {3, 0, 0}, 1.0f).SetDelay(5.0f);
    // Only 0.1 s of the 5 s delay has passed, so the tween has not begun to move when it is told
    // to finish.
    Run(1);
    move.Kill(true);
    ExpectNear(t.Position(), {3, 0, 0});
}

TEST_F(TweenTest, RewindRestoresStartAndWaitsOutDelayAgain) {
    t.SetLocalScale(glm::vec3(1.0f));
    Tween grow = Tween::LocalScale(t, 3.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Run(10);  // 0.5 s delay, then half of the run
    // Scale goes from 1 to 3, so half of the run gives 2.
    ExpectNear(t.LocalScale(), glm::vec3(2.0f), 1e-3f);
    grow.Rewind();
    ExpectNear(t.LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(grow.IsActive());
    // Rewinding pauses the tween but keeps it alive, which is what lets Restart work below.
    EXPECT_FALSE(grow.IsPlaying());
    EXPECT_FLOAT_EQ(grow.Elapsed(), 0.0f);
    Run(5);  // paused: nothing moves
    ExpectNear(t.LocalScale(), glm::vec3(1.0f));

    grow.Restart();
    Run(4);  // still inside the delay again
    ExpectNear(t.LocalScale(), glm::vec3(1.0f));
    // With the 4 frames above this makes 2 s, more than the 0.5 s delay plus the 1 s run.
    Run(16);
    ExpectNear(t.LocalScale(), glm::vec3(3.0f));
}

TEST_F(TweenTest, RewindAllRewindsEveryTweenOfTheTransform) {
    Tween a = Tween::LocalMove(t, {4, 0, 0}, 1.0f);
    Tween b = Tween::LocalScale(t, 2.0f, 1.0f);
    Run(3);
    Tween::RewindAll(t);
    ExpectNear(t.LocalPosition(), {0, 0, 0});
    ExpectNear(t.LocalScale(), glm::vec3(1.0f));
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(TweenTest, OutBounceEndsExactlyOnTarget) {
    t.SetLocalScale(glm::vec3(0.0f));
    Tween grow = Tween::LocalScale(t, 1.0f, 0.5f).SetEase(Ease::OutBounce);
    Run(6);
    // Compared exactly, not with a tolerance: the last step has to land on the target itself,
    // without rounding left over from the curve.
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(grow.IsComplete());
}

TEST(EaseTest, CurvesStartAtZeroAndEndAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
          Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutElastic, Ease::OutBounce}) {
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
    }
    // Out-quad runs ahead of linear; out-bounce touches 1 before the end.
    EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
    // The first bounce of this curve lands at 1/2.75, about 0.364 of the way through.
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-4f);
}

TEST_F(TweenTest, RotateTakesTheShortestArc) {
    t.SetEulerAngles({0, 170, 0});
    Tween::Rotate(t, {0, -170, 0}, 1.0f).SetEase(Ease::Linear);
    Run(5);
    // Halfway along the 20-degree arc through 180, not the 340-degree one.
    glm::vec3 forward = t.Forward();
    // A heading of 180 degrees turns the forward axis from +z to -z.
    EXPECT_NEAR(forward.z, -1.0f, 1e-3f);
    Run(6);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // the absolute value accepts both.
    EXPECT_NEAR(glm::abs(glm::dot(t.Rotation(), Transform::FromEuler({0, -170, 0}))), 1.0f, 1e-5f);
}

TEST_F(TweenTest, YoyoLoopsEndWhereTheyStarted) {
    Tween move =
        Tween::LocalMove(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    // One loop takes 0.5 s: the first ends at the target and the second runs back, for 1 s in
    // total.
    Run(5);
    ExpectNear(t.LocalPosition(), {2, 0, 0}, 1e-3f);
    Run(6);
    ExpectNear(t.LocalPosition(), {0, 0, 0});
    EXPECT_TRUE(move.IsComplete());
    // Elapsed counts across both loops, not just the last one.
    EXPECT_NEAR(move.Elapsed(), 1.0f, 1e-5f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Tween::LocalMove(t, {1, 0, 0}, 0.2f).SetEase(Ease::Linear);
    Tween second = Tween::LocalMove(t, {1, 5, 0}, 0.2f).SetDelay(0.3f).SetEase(Ease::Linear);
    Run(4);  // the first finished at 0.2 s; the second has played 0.1 s from (1, 0, 0)
    // Halfway from y 0 to 5 gives 2.5. Had the start been read at creation, x would be halfway
    // from 0 to 1 instead of staying at 1.
    ExpectNear(t.LocalPosition(), {1, 2.5f, 0}, 1e-3f);
}

TEST_F(TweenTest, ShakeIsDeterministicAndReturnsToStart) {
    auto shakeTrace = [&] {
        t.SetLocalScale(glm::vec3(1.0f));
        // Seeded before the shake is created, so both runs draw the same random numbers whether
        // they are taken at the start or later.
        Random::Seed(42);
        Tween shake = Tween::ShakeScale(t, 0.6f, 0.3f, 5, 90.0f, true);
        std::vector<glm::vec3> trace;
        // Seven frames cover the 0.6 s shake with one to spare, so the last entry of the trace is
        // the resting scale.
        for (int i = 0; i < 7; ++i) {
            scene.Frame(Frame);
            trace.push_back(t.LocalScale());
        }
        EXPECT_TRUE(shake.IsComplete());
        return trace;
    };
    std::vector<glm::vec3> first = shakeTrace();
    std::vector<glm::vec3> second = shakeTrace();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.back(), glm::vec3(1.0f));
    float largest = 0.0f;
    for (auto& s : first) largest = std::max(largest, glm::length(s - glm::vec3(1.0f)));
    EXPECT_GT(largest, 0.05f);
    // Each axis may move by up to 0.3, so the offset vector is at most 0.3 times the root of 3
    // long, about 0.52.
    EXPECT_LE(largest, 0.3f * std::sqrt(3.0f) + 1e-4f);
}

TEST_F(TweenTest, ShakePositionKeepsZeroStrengthAxesStill) {
    t.SetLocalPosition({1, 2, 3});
    Tween::ShakePosition(t, 1.0f, glm::vec3(0.5f, 0.0f, 0.0f), 8);
    for (int i = 0; i < 9; ++i) {
        scene.Frame(Frame);
        // Checked in every frame, since a wobble on these axes would be gone again by the end.
        EXPECT_FLOAT_EQ(t.LocalPosition().y, 2.0f);
        EXPECT_FLOAT_EQ(t.LocalPosition().z, 3.0f);
    }
    Run(2);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(1, 2, 3));
}

TEST_F(TweenTest, KillAllEndsOnlyThatTransformsTweens) {
    SceneObject& other = scene.CreateObject("Other");
    Tween a = Tween::LocalMove(t, {5, 0, 0}, 1.0f);
    Tween b = Tween::LocalScale(t, 2.0f, 1.0f);
    Tween c = Tween::LocalMove(other.GetTransform(), {5, 0, 0}, 1.0f);
    Run(2);
    Tween::KillAll(t);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsActive());
    glm::vec3 at = t.LocalPosition();
    Run(10);
    // The scale and position tweens both had time left, so an unchanged position shows the kill
    // took effect at once.
    EXPECT_EQ(t.LocalPosition(), at);
    ExpectNear(other.GetTransform().LocalPosition(), {5, 0, 0});
}

TEST_F(TweenTest, DestroyedTransformKillsItsTweensSilently) {
    int completions = 0;
    Tween move = Tween::LocalMove(t, {5, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    Run(2);
    // From here on `t` and `box` refer to a destroyed object, so the checks use only the handle,
    // the counter and the scene.
    scene.DestroyNow(box);
    EXPECT_FALSE(move.IsActive());
    Run(12);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsComplete());
    move.Kill(true);  // harmless on a dead tween
    move.Restart();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(scene.GetService<TweenService>().ActiveCount(), 0u);
}

TEST_F(TweenTest, NoAutoKillKeepsTweenForRestart) {
    int completions = 0;
    // Without auto-kill the finished tween stays active, so Restart can play it again and the
    // callback runs a second time.
    Tween move = Tween::LocalMove(t, {1, 0, 0}, 0.2f)
                     .SetAutoKill(false)
                     .SetEase(Ease::Linear)
                     .OnComplete([&] { ++completions; });
    Run(3);
    EXPECT_TRUE(move.IsComplete());
    EXPECT_TRUE(move.IsActive());
    move.Restart();
    // Restart puts the start value back immediately, before another frame has run.
    ExpectNear(t.LocalPosition(), {0, 0, 0});
    Run(3);
    ExpectNear(t.LocalPosition(), {1, 0, 0});
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, OnCompleteMayStartAnotherTween) {
    Tween second;
    Tween::LocalMove(t, {1, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        // Runs inside the completion of the first tween, so the service has to cope with a new
        // tween arriving at that moment. `second` lives outside the callback so that it can be
        // checked afterwards.
        second = Tween::LocalMove(t, {1, 1, 0}, 0.2f).SetEase(Ease::Linear);
    });
    Run(4);
    EXPECT_TRUE(second.IsComplete());
    ExpectNear(t.LocalPosition(), {1, 1, 0});
}

TEST_F(TweenTest, ValueTweenDrivesAnyValueAndDiesWithItsOwner) {
    float alpha = 0.0f;
    // The transform is only the owner here; the value itself is read and written through the two
    // functions.
    Tween fade = Tween::To(
        t, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f);
    fade.SetEase(Ease::Linear);
    Run(3);
    // Three frames are 0.3 s of 0.5 s, so 0.6. After the owner is destroyed the value must stay
    // there and not go on to 1.
    EXPECT_NEAR(alpha, 0.6f, 1e-3f);
    scene.DestroyNow(box);
    Run(5);
    EXPECT_NEAR(alpha, 0.6f, 1e-3f);
}

TEST(TweenHandleTest, DefaultHandleIsHarmless) {
    Tween none;
    none.Kill(true);
    none.Rewind();
    none.Restart();
    // The callback fails the test if it is ever called; an empty handle has to drop it.
    none.SetEase(Ease::Linear).SetDelay(1.0f).OnComplete([] { FAIL(); });
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.IsComplete());
    EXPECT_EQ(none.Elapsed(), 0.0f);
}

// --- Awaiting tweens from routines ---

class Waiter : public Component {
public:
    std::vector<std::string> events;
    // The handle is taken by value, so the routine keeps its own copy while suspended, even after
    // the caller's variable is gone.
    Routine AwaitCompletion(Tween tween) {
        co_await WaitForTween(tween);
        // Logs the frame number so a test can tell exactly when the routine resumed.
        events.push_back("done " + std::to_string(GetScene().GetTime().frameCount));
    }
    Routine AwaitElapsed(Tween tween, float seconds) {
        co_await WaitForTweenElapsed(tween, seconds);
        // Keeps four characters, so 0.200000 is logged as "0.20".
        events.push_back("elapsed " + std::to_string(tween.Elapsed()).substr(0, 4));
        co_await WaitForTween(tween);
        events.push_back("done");
    }
};

TEST_F(TweenTest, RoutineResumesWhenTweenCompletes) {
    Waiter& waiter = box.AddComponent<Waiter>();
    Tween move = Tween::LocalMove(t, {1, 0, 0}, 0.5f);
    waiter.StartRoutine(waiter.AwaitCompletion(move));
    Run(5);  // completes in the tween step of frame 5
    EXPECT_TRUE(waiter.events.empty());
    Run(1);
    ASSERT_EQ(waiter.events.size(), 1u);
    // The tween finishes during frame 5, but the waiting routine notices only in frame 6.
    EXPECT_EQ(waiter.events[0], "done 6");
}

TEST_F(TweenTest, RoutineResumesWhenTweenHasPlayedLongEnough) {
    Waiter& waiter = box.AddComponent<Waiter>();
    Tween move = Tween::LocalMove(t, {1, 0, 0}, 0.5f).SetDelay(0.2f);
    waiter.StartRoutine(waiter.AwaitElapsed(move, 0.15f));
    Run(4);  // 0.2 delay + 0.2 played by the end of frame 4
    ASSERT_EQ(waiter.events.size(), 0u);
    Run(1);
    ASSERT_EQ(waiter.events.size(), 1u);
    // The 0.15 s mark was passed in frame 4. The routine resumes in frame 5 before that frame's
    // tween step, so it reads 0.20 and not 0.30.
    EXPECT_EQ(waiter.events[0], "elapsed 0.20");
    Run(5);
    EXPECT_EQ(waiter.events.back(), "done");
}

TEST_F(TweenTest, RoutineWaitEndsWhenTweenIsKilledOrItsTransformDies) {
    // The waiter sits on an object of its own, so destroying `doomed` ends a tween but not the
    // routine that waits for it.
    SceneObject& holder = scene.CreateObject("Holder");
    Waiter& waiter = holder.AddComponent<Waiter>();
    Tween killed = Tween::LocalMove(t, {1, 0, 0}, 5.0f);
    SceneObject& doomed = scene.CreateObject("Doomed");
    Tween orphaned = Tween::LocalMove(doomed.GetTransform(), {1, 0, 0}, 5.0f);
    waiter.StartRoutine(waiter.AwaitCompletion(killed));
    waiter.StartRoutine(waiter.AwaitCompletion(orphaned));
    Run(2);
    killed.Kill();
    scene.Destroy(doomed);
    Run(2);
    // Neither 5 s tween reached its end, yet both routines went on: a wait ends when the tween is
    // over, however that happened.
    EXPECT_EQ(waiter.events.size(), 2u);
}

TEST_F(TweenTest, KillAllInsideOnCompleteEndsTheOthersOnce) {
    // A completion that clears every tween of its transform, itself included,
    // with `complete`: each callback runs once, nothing recurses or survives.
    int moveDone = 0, scaleDone = 0;
    Tween scale = Tween::LocalScale(t, 3.0f, 5.0f).SetEase(Ease::Linear);
    Tween move = Tween::Move(t, {1, 0, 0}, 0.2f);
    move.OnComplete([&] {
        ++moveDone;
        // Finishes the 5 s scale tween after about 0.2 s. Its callback calls KillAll again while
        // this callback is still running, so a tween must count as over before its callback is
        // called.
        Tween::KillAll(t, true);
        move.Kill(true);
    });
    scale.OnComplete([&] {
        ++scaleDone;
        Tween::KillAll(t, true);
    });
    Run(4);
    EXPECT_EQ(moveDone, 1);
    EXPECT_EQ(scaleDone, 1);
    // The forced finish puts the scale on its target, although it had hardly begun to grow.
    ExpectNear(t.LocalScale(), glm::vec3(3.0f));
    EXPECT_FALSE(scale.IsActive());
    EXPECT_EQ(scene.GetService<TweenService>().ActiveCount(), 0u);
}

TEST_F(TweenTest, RoutineWhoseOwnerDiesNeverResumes) {
    SceneObject& holder = scene.CreateObject("Holder");
    Waiter& waiter = holder.AddComponent<Waiter>();
    Tween move = Tween::LocalMove(t, {1, 0, 0}, 0.3f);
    waiter.StartRoutine(waiter.AwaitCompletion(move));
    Run(1);
    // Removes the routine's owner while the tween is still playing on `box`, so the tween
    // completes with nobody left to wake.
    scene.Destroy(holder);
    Run(6);  // the tween completes after its waiter is gone (ASan checks the rest)
    EXPECT_TRUE(move.IsComplete());
    EXPECT_EQ(scene.Find("Holder"), nullptr);
}

}  // namespace
}  // namespace Platform
