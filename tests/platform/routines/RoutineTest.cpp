// Routine timing, ordering within the frame, children, stopping and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace {

using namespace Platform;
// Checks routines by starting them on a component, stepping a scene by fixed frame lengths and
// reading what they wrote through pointers given as arguments. Calling a routine function runs
// none of its body. StartRoutine runs it as far as its first real wait, and scene.Frame carries it
// on from there. The marks go through raw pointers, so a journal, flag or counter must stay valid
// for as long as its routine can still run. Several cases use Routines().Count() to confirm that
// an ended routine has left the scheduler.
constexpr float Frame60 = 1.0f / 60.0f;

// The journal is optional: with a null pointer the host stays silent, so a case can record routine
// marks without a "Late" entry from each frame.
struct Host : Component {
    std::vector<std::string>* journal = nullptr;
    void LateUpdate() override {
        if (journal) journal->push_back("Late");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Host& MakeHost() {
        auto& h = scene.CreateObject("Host").AddComponent<Host>();
        h.journal = &journal;
        return h;
    }
    // Members are destroyed in reverse order, so the journal goes before the scene. Nothing that
    // runs while the scene is torn down may write to it.
    Scene scene;
    std::vector<std::string> journal;
};

Routine WaitThenMark(float seconds, std::int64_t* resumedFrame, Scene* scene) {
    co_await WaitForSeconds(seconds);
    *resumedFrame = scene->GetTime().frameCount;
}

TEST_F(RoutineTest, WaitForSecondsResumesOnTheFirstFrameAtOrAfterTheTime) {
    struct Case {
        float seconds;
        std::int64_t expectedFrame;  // started during frame 1 (t = 1/60 s)
    };
    // The start time is 1/60 s, so 0.6 s (36 frames) is due at 37/60 s, which is frame 37, and 0.5
    // s (30 frames) is due at frame 31. A wait of zero must finish inside StartRoutine, because
    // the next Frame call would already make the count 2.
    for (Case c : {Case{0.6f, 37}, Case{1.0f / 60.0f, 2}, Case{0.5f, 31}, Case{0.0f, 1}}) {
        Scene s;
        auto& host = s.CreateObject("Host").AddComponent<Host>();
        std::int64_t resumed = -1;
        s.Frame(Frame60);
        host.StartRoutine(WaitThenMark(c.seconds, &resumed, &s));
        // The limit of 60 frames turns a routine that never resumes into a failed comparison with
        // -1 instead of an endless loop.
        for (int i = 0; i < 60 && resumed < 0; ++i) s.Frame(Frame60);
        EXPECT_EQ(resumed, c.expectedFrame) << c.seconds << " s";
    }
}

TEST_F(RoutineTest, TenthsOfASecondAddUpExactly) {
    Host& host = MakeHost();
    std::int64_t resumed = -1;
    host.StartRoutine(WaitThenMark(1.0f, &resumed, &scene));  // started at t = 0
    // Stops at the first resume, so a wait that ends one frame late shows up as 11 and not as a
    // timeout.
    for (int i = 0; i < 20 && resumed < 0; ++i) scene.Frame(0.1f);
    EXPECT_EQ(resumed, 10) << "1 s of 0.1 s frames is frame 10, not 11";
}

// The second wait begins inside the end-of-frame pass itself. It must hold until the next frame's
// pass, or both marks would follow the first "Late".
Routine EndOfFrameMarks(std::vector<std::string>* journal) {
    for (int i = 0; i < 2; ++i) {
        co_await WaitForEndOfFrame();
        journal->push_back("EndOfFrame");
    }
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdate) {
    Host& host = MakeHost();
    host.StartRoutine(EndOfFrameMarks(&journal));
    scene.Frame(Frame60);
    scene.Frame(Frame60);
    EXPECT_EQ(journal, (std::vector<std::string>{"Late", "EndOfFrame", "Late", "EndOfFrame"}));
}

Routine Until(bool* flag, int* after) {
    std::function<bool()> ready = [flag] { return *flag; };
    co_await WaitUntil(ready);
    ++*after;
}

TEST_F(RoutineTest, WaitUntilResumesInTheFrameTheConditionHolds) {
    Host& host = MakeHost();
    bool flag = false;
    int after = 0;
    host.StartRoutine(Until(&flag, &after));
    scene.Frame(Frame60);
    EXPECT_EQ(after, 0);
    flag = true;
    scene.Frame(Frame60);
    EXPECT_EQ(after, 1);
}

// With wait false the body reaches its end without suspending, although it is still a coroutine
// because it contains co_await.
Routine Child(std::vector<std::string>* journal, bool wait) {
    journal->push_back("child begins");
    if (wait) co_await WaitForNextFrame();
    journal->push_back("child ends");
}

Routine Parent(std::vector<std::string>* journal, bool childWaits) {
    journal->push_back("parent begins");
    co_await Child(journal, childWaits);
    journal->push_back("parent resumes");
}

TEST_F(RoutineTest, ParentResumesWhenItsChildFinishes) {
    Host& host = MakeHost();
    // Silences the host, so that the frames below add no "Late" to the expected lists.
    host.journal = nullptr;
    host.StartRoutine(Parent(&journal, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                                 "parent resumes"}))
        << "a child that never waits lets the parent go on at once";

    journal.clear();
    scene.Frame(Frame60);
    host.StartRoutine(Parent(&journal, true));
    EXPECT_EQ(journal, (std::vector<std::string>{"parent begins", "child begins"}))
        << "the child waits a frame";
    // One frame must finish the child and resume the parent as well; the parent does not wait a
    // further frame.
    scene.Frame(Frame60);
    EXPECT_EQ(journal, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                                 "parent resumes"}));
}

// The co_return is what makes this a coroutine, one that ends without ever suspending.
Routine Leaf(int* count) {
    ++*count;
    co_return;
}

Routine LongChain(int* count) {
    for (int i = 0; i < 200000; ++i) co_await Leaf(count);
}

// If resuming the parent nested another native call for each finished child, 200000 of them would
// pile up on the stack. No frame is run, so the whole chain has to complete inside StartRoutine.
TEST_F(RoutineTest, LongChainsOfImmediateChildrenKeepTheStackFlat) {
    Host& host = MakeHost();
    int count = 0;
    host.StartRoutine(LongChain(&count));
    EXPECT_EQ(count, 200000);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await WaitForNextFrame();
    }
}

TEST_F(RoutineTest, RoutinesEndWithStopDeactivationAndDestruction) {
    struct Way {
        const char* name;
        void (*end)(Scene&, Host&);
    };
    const Way ways[] = {
        {"StopAllRoutines", [](Scene&, Host& h) { h.StopAllRoutines(); }},
        {"deactivate", [](Scene&, Host& h) { h.GetSceneObject().SetActive(false); }},
        {"destroy", [](Scene& s, Host& h) { s.Destroy(h.GetSceneObject()); }},
        {"destroy now", [](Scene& s, Host& h) { s.DestroyNow(h.GetSceneObject()); }},
    };
    for (const Way& way : ways) {
        Scene s;
        Host& host = s.CreateObject("Host").AddComponent<Host>();
        int ticks = 0;
        host.StartRoutine(Forever(&ticks));
        s.Frame(Frame60);
        way.end(s, host);
        // Lets a deferred Destroy take effect. The routine may still tick during this frame, so
        // the count is read after it and must then hold for two more frames.
        s.Frame(Frame60);
        int after = ticks;
        s.Frame(Frame60);
        s.Frame(Frame60);
        EXPECT_EQ(ticks, after) << way.name;
        EXPECT_EQ(s.Routines().Count(), 0u) << way.name;
    }
}

Routine DestroySelf(Scene* scene, SceneObject* self, bool* after) {
    co_await WaitForNextFrame();
    scene->Destroy(*self);
    co_await WaitForEndOfFrame();
    *after = true;  // the object goes after the end-of-frame pass
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObject) {
    Host& host = MakeHost();
    bool after = false;
    // A Ref can be tested after the object is gone, which the plain reference in host does not
    // allow.
    Ref<SceneObject> self(&host.GetSceneObject());
    host.StartRoutine(DestroySelf(&scene, &host.GetSceneObject(), &after));
    scene.Frame(Frame60);
    scene.Frame(Frame60);
    EXPECT_TRUE(after);
    EXPECT_FALSE(self);
}

// The wait comes first so that the exception leaves the body while a frame resumes it, not inside
// StartRoutine.
Routine Throws() {
    co_await WaitForNextFrame();
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    TestSupport::LogCapture log;
    Host& host = MakeHost();
    host.StartRoutine(Throws());
    scene.Frame(Frame60);
    EXPECT_TRUE(log.HasErrorContaining("boom"));
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    TestSupport::LogCapture log;
    Host& host = MakeHost();
    host.GetSceneObject().SetActive(false);
    int ticks = 0;
    // Zero is the refusal value. The routine object had already been made by the call, so ticks
    // staying 0 shows that its body was not entered.
    EXPECT_EQ(host.StartRoutine(Forever(&ticks)), 0u);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace

namespace {

Routine WaitForFlag(std::function<bool()> predicate, int* resumed) {
    co_await WaitUntil(std::move(predicate));
    ++*resumed;
}

// A condition may destroy things, its own routine's owner included: the
// routines it ends must not be freed under it, and no other routine may be
// skipped.
TEST_F(RoutineTest, AConditionThatDestroysOwnersLeavesTheOtherRoutinesAlone) {
    Host& a = MakeHost();
    Host& b = MakeHost();
    Host& c = MakeHost();
    int resumedA = 0, resumedC = 0, resumedB = 0;
    Scene* s = &scene;
    SceneObject* objectA = &a.GetSceneObject();
    SceneObject* objectB = &b.GetSceneObject();
    bool armed = false;  // the first check runs at once, inside StartRoutine
    int checks = 0;
    // The flag is captured by reference so that it can be armed later, while the address of checks
    // is stored in the closure itself. Reading counter after both DestroyNow calls therefore fails
    // if the closure was freed along with its routine.
    std::function<bool()> destroyBoth = [s, objectA, objectB, &armed, counter = &checks] {
        if (!armed) return false;
        s->DestroyNow(*objectB);
        s->DestroyNow(*objectA);
        ++*counter;  // reads the condition's own captures after its owner went
        return true;
    };
    a.StartRoutine(WaitForFlag(destroyBoth, &resumedA));
    std::function<bool()> never = [] { return false; };
    b.StartRoutine(WaitForFlag(never, &resumedB));
    std::function<bool()> always = [] { return true; };
    c.StartRoutine(WaitForFlag(always, &resumedC));
    EXPECT_EQ(resumedC, 1) << "a condition that holds at once does not wait";
    // False at the start, when no frame has run, and true in frame 1. That leaves D waiting behind
    // A and B when A's condition destroys them both.
    std::function<bool()> later = [s] { return s->GetTime().frameCount >= 1; };
    Host& d = MakeHost();
    int resumedD = 0;
    d.StartRoutine(WaitForFlag(later, &resumedD));
    armed = true;
    scene.Frame(Frame60);
    EXPECT_EQ(checks, 1);
    // The condition returned true, yet A must not go on, since its routine was ended during the
    // check.
    EXPECT_EQ(resumedA, 0) << "its owner was destroyed";
    EXPECT_EQ(resumedB, 0);
    EXPECT_EQ(resumedD, 1) << "a routine after the destroyed ones still resumes this frame";
    EXPECT_EQ(scene.Routines().Count(), 0u);
}

}  // namespace
