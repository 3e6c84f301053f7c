// Recycled blocks: coroutine frames and tween parts given back are reused,
// requests larger than the buckets go to the heap and back, and nothing stays
// handed out once the scheduler or the tween service is gone.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/routines/RecycledBlocks.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace Platform {
namespace {

using namespace Recycled;

class RecycledBlocksTest : public ::testing::Test {
protected:
    // Starts each case from empty lists, so that reuse is seen as the same
    // address coming back.
    void SetUp() override {
        ReleaseKept();
        inUse = BlocksInUse();
    }
    void TearDown() override {
        EXPECT_EQ(BlocksInUse(), inUse) << "a block is still handed out";
        ReleaseKept();
    }
    std::size_t inUse = 0;
};

TEST_F(RecycledBlocksTest, GivenBackBlocksAreReusedAndLargeOnesGoToTheHeap) {
    struct Case {
        std::size_t size;
        bool kept;
    };
    const Case cases[] = {
        {1, true},
        {64, true},
        {65, true},
        {kLargestBucket, true},
        {kLargestBucket + 1, false},
        {64 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* first = Allocate(c.size);
        std::memset(first, 0xab, c.size);  // the whole request is usable
        EXPECT_EQ(BlocksInUse(), inUse + 1);
        Deallocate(first, c.size);
        EXPECT_EQ(BlocksInUse(), inUse);
        EXPECT_EQ(KeptBlocks(), c.kept ? 1u : 0u);
        if (c.kept) {
            void* again = Allocate(c.size);
            EXPECT_EQ(again, first) << "a block given back is the next one handed out";
            EXPECT_EQ(KeptBlocks(), 0u);
            Deallocate(again, c.size);
        }
        ReleaseKept();
        EXPECT_EQ(KeptBlocks(), 0u);
    }
}

TEST_F(RecycledBlocksTest, SizesShareABlockOnlyWithinTheirBucket) {
    void* small = Allocate(40);
    Deallocate(small, 40);
    void* larger = Allocate(600);  // another bucket: the small block stays kept
    EXPECT_NE(larger, small);
    EXPECT_EQ(KeptBlocks(), 1u);
    void* sameBucket = Allocate(64);
    EXPECT_EQ(sameBucket, small);
    Deallocate(larger, 600);
    Deallocate(sameBucket, 64);
    EXPECT_EQ(KeptBlocks(), 2u);
}

TEST_F(RecycledBlocksTest, AllocatorServesSharedObjectsAndContainers) {
    std::weak_ptr<int> weak;
    {
        auto shared = std::allocate_shared<int>(Allocator<int>(), 7);
        weak = shared;
        std::vector<int, Allocator<int>> list(100, 3);
        EXPECT_EQ(BlocksInUse(), inUse + 2);
    }
    EXPECT_TRUE(weak.expired());
    // The weak count keeps the shared block until the last weak handle goes.
    EXPECT_EQ(BlocksInUse(), inUse + 1);
    weak.reset();
}

Routine Waits(int frames) {
    for (int i = 0; i < frames; ++i) co_await WaitForNextFrame();
}

Routine WaitsWithALargeFrame() {
    std::array<char, 4 * kLargestBucket> scratch{};  // lives across the wait
    scratch[0] = 1;
    co_await WaitForNextFrame();
    scratch[scratch.size() - 1] = scratch[0];
}

TEST_F(RecycledBlocksTest, FinishedRoutineFramesAreReused) {
    RoutineScheduler scheduler;
    scheduler.Start(Waits(1), nullptr);
    EXPECT_EQ(BlocksInUse(), inUse + 1);
    scheduler.ResumeAfterUpdate(0, 1);
    EXPECT_EQ(scheduler.Count(), 0u);
    EXPECT_EQ(BlocksInUse(), inUse);
    EXPECT_EQ(KeptBlocks(), 1u);
    // Many routines one after another live in that one frame.
    for (int frame = 2; frame < 50; ++frame) {
        scheduler.Start(Waits(1), nullptr);
        EXPECT_EQ(KeptBlocks(), 0u);
        scheduler.ResumeAfterUpdate(0, frame);
        EXPECT_EQ(KeptBlocks(), 1u);
    }
}

TEST_F(RecycledBlocksTest, LargeRoutineFrameGoesToTheHeapAndBack) {
    RoutineScheduler scheduler;
    scheduler.Start(WaitsWithALargeFrame(), nullptr);
    EXPECT_EQ(BlocksInUse(), inUse + 1);
    scheduler.ResumeAfterUpdate(0, 1);
    EXPECT_EQ(scheduler.Count(), 0u);
    EXPECT_EQ(KeptBlocks(), 0u);
}

TEST_F(RecycledBlocksTest, NoFrameOutlivesItsScheduler) {
    {
        RoutineScheduler scheduler;
        scheduler.Start(Waits(100), nullptr);
        scheduler.Start(WaitsWithALargeFrame(), nullptr);
        Routine notStarted = Waits(1);
        EXPECT_EQ(BlocksInUse(), inUse + 3);
    }
    EXPECT_EQ(BlocksInUse(), inUse);
}

// Waits on a condition holding a shared count, a flag and `Padding` bytes.
template <std::size_t Padding>
Routine WaitOnCaptures(std::shared_ptr<int> life, const bool* flag, int* resumed) {
    std::array<char, Padding> padding{};
    auto ready = [life, flag, padding] { return *flag && padding[0] == 0; };
    co_await WaitUntil(ready);
    ++*resumed;
}

TEST_F(RecycledBlocksTest, WaitConditionsLiveInPlaceOrInABlockAndEndOnce) {
    struct Case {
        const char* name;
        Routine (*make)(std::shared_ptr<int>, const bool*, int*);
        std::size_t blocksWhileWaiting;  // the frame, and the condition if large
    };
    const Case cases[] = {
        {"small condition in place", &WaitOnCaptures<8>, 1},
        {"large condition in a block", &WaitOnCaptures<256>, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto life = std::make_shared<int>(0);
        bool flag = false;
        int resumed = 0;
        {
            RoutineScheduler scheduler;
            scheduler.Start(c.make(life, &flag, &resumed), nullptr);
            scheduler.ResumeAfterUpdate(0, 1);
            EXPECT_EQ(resumed, 0);
            EXPECT_EQ(BlocksInUse(), inUse + c.blocksWhileWaiting);
            flag = true;
            scheduler.ResumeAfterUpdate(0, 2);
            EXPECT_EQ(resumed, 1) << "the condition was moved into the wait intact";
            EXPECT_EQ(life.use_count(), 1) << "every copy of the condition ended once";
            // Again, and the scheduler ends while the routine waits.
            flag = false;
            scheduler.Start(c.make(life, &flag, &resumed), nullptr);
            EXPECT_GT(life.use_count(), 1);
        }
        EXPECT_EQ(life.use_count(), 1);
        EXPECT_EQ(BlocksInUse(), inUse);
    }
}

TEST_F(RecycledBlocksTest, FinishedTweensGiveTheirPartsBackForTheNextOnes) {
    Scene scene{"Tweens"};
    Transform& t = scene.CreateObject("Box").GetTransform();
    auto playOne = [&](bool shake) {
        if (shake)
            Tween::ShakeScale(t, 0.2f, 0.3f);
        else
            Tween::LocalScale(t, 2.0f, 0.2f);
        EXPECT_GT(BlocksInUse(), inUse);
        for (int i = 0; i < 3; ++i) scene.Frame(0.1f);
        EXPECT_EQ(BlocksInUse(), inUse) << "a finished tween keeps its parts";
    };
    for (bool shake : {false, true}) {
        SCOPED_TRACE(shake ? "shake" : "scale");
        playOne(shake);
        std::size_t kept = KeptBlocks();
        EXPECT_GT(kept, 0u);
        for (int i = 0; i < 5; ++i) playOne(shake);
        EXPECT_EQ(KeptBlocks(), kept) << "the next tweens reuse the parts given back";
    }
}

TEST_F(RecycledBlocksTest, NoTweenPartOutlivesTheSceneButAHandleStaysSafe) {
    Tween kept;
    {
        Scene scene{"Tweens"};
        Transform& t = scene.CreateObject("Box").GetTransform();
        Tween::LocalMove(t, {1, 0, 0}, 5.0f);
        Tween::ShakePosition(t, 5.0f, 1.0f);
        kept = Tween::LocalScale(t, 3.0f, 5.0f);
        scene.Frame(0.1f);
    }
    EXPECT_FALSE(kept.IsActive());
    EXPECT_FALSE(kept.IsComplete());
    // Only the held tween's shared block and its channel are still out,
    // and go with the handle (checked when the case ends).
    EXPECT_EQ(BlocksInUse(), inUse + 2);
    kept = Tween();
}

}  // namespace
}  // namespace Platform
