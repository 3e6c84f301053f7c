// Bullet's memory: every block Bullet asks for comes from the recycled
// blocks, at the alignment it asks for; a block given back is reused; worlds
// made and dropped in any order give every block back; and a block that was
// not made by the allocator is refused loudly instead of being kept.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/routines/RecycledBlocks.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// A bare Bullet world with a floor and a few falling balls, stepped once.
struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape floor{btVector3(0, 1, 0), 0};
    btSphereShape ball{0.5f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareWorld(int balls) {
        bodies.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &floor));
        for (int i = 0; i < balls; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &ball, btVector3(1, 1, 1));
            info.m_startWorldTransform.setOrigin(btVector3(0.3f * i, 0.4f + 0.9f * i, 0));
            bodies.push_back(std::make_unique<btRigidBody>(info));
        }
        for (auto& body : bodies) world.addRigidBody(body.get());
        world.stepSimulation(1.0f / 60.0f, 0);
    }
    ~BareWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
};

class PhysicsMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { inUse = PhysicsMemory::BlocksInUse(); }
    void TearDown() override {
        EXPECT_EQ(PhysicsMemory::BlocksInUse(), inUse) << "a Bullet block was not given back";
    }
    std::size_t inUse = 0;
};

TEST_F(PhysicsMemoryTest, BulletAllocatesThroughTheRecycler) {
    ASSERT_TRUE(PhysicsMemory::Installed()) << "installed when the library loads";
    void* block = btAlignedAlloc(100, 16);
    EXPECT_EQ(PhysicsMemory::BlocksInUse(), inUse + 1);
    btAlignedFree(block);
    EXPECT_EQ(PhysicsMemory::BlocksInUse(), inUse);
}

TEST_F(PhysicsMemoryTest, BlocksHaveTheirSizeAndAlignmentAndAreReused) {
    struct Case {
        std::size_t size;
        int alignment;
        std::size_t expectedAlignment;
    };
    const Case cases[] = {
        {0, 16, 16},
        {1, 1, 16},
        {48, 16, 16},  // a tree node: carrier and header in the smallest bucket
        {100, 4, 16},
        {Recycled::kLargestBucket - 16, 16, 16},  // the largest recycled carrier
        {Recycled::kLargestBucket, 16, 16},       // header pushes it to the heap
        {64 * 1024, 16, 16},
        {100, 64, 64},
        {1000, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes at " << c.alignment);
        void* first = btAlignedAlloc(c.size, c.alignment);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.expectedAlignment, 0u);
        std::memset(first, 0xab, c.size);  // the whole request is usable
        btAlignedFree(first);
        void* again = btAlignedAlloc(c.size, c.alignment);
        if (c.size + 16 <= Recycled::kLargestBucket) {
            EXPECT_EQ(again, first) << "a block given back is the next one of its size";
        }
        btAlignedFree(again);
    }
}

TEST_F(PhysicsMemoryTest, WorldsMadeAndDroppedInAnyOrderGiveEveryBlockBack) {
    auto a = std::make_unique<BareWorld>(3);
    const std::size_t withOne = PhysicsMemory::BlocksInUse();
    EXPECT_GT(withOne, inUse) << "the world's blocks come from the recycler";
    auto b = std::make_unique<BareWorld>(5);
    a.reset();
    auto c = std::make_unique<BareWorld>(2);
    {
        // The engine's own world, in a scene, beside the bare ones.
        Scene scene{"PhysicsMemoryTest"};
        SceneObject& ball = scene.CreateObject("Ball");
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>();
        scene.Frame(1.0f / 60.0f);
        b.reset();
        scene.Frame(1.0f / 60.0f);
    }
    c.reset();
}

TEST_F(PhysicsMemoryTest, ABlockMayBeGivenBackOnAnotherThread) {
    void* block = nullptr;
    std::thread([&] { block = btAlignedAlloc(200, 16); }).join();
    EXPECT_EQ(PhysicsMemory::BlocksInUse(), inUse + 1);
    btAlignedFree(block);
    std::thread([] { btAlignedFree(btAlignedAlloc(200, 16)); }).join();
}

TEST_F(PhysicsMemoryTest, ReservedBlocksServeTheNextRequestsOfTheirSize) {
    Recycled::ReleaseKept();
    constexpr std::size_t count = 40;
    PhysicsMemory::Reserve(600, count);
    const std::size_t kept = Recycled::KeptBlocks();
    EXPECT_GE(kept, count);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back(btAlignedAlloc(600, 16));
    EXPECT_EQ(Recycled::KeptBlocks(), kept - count) << "every one came from the kept blocks";
    for (void* block : blocks) btAlignedFree(block);
}

// Two bodies kept out of the world, joined by a joint, as a standing
// character's ragdoll waits for its fall.
struct WaitingRagdoll {
    Rigidbody* bodies[2] = {};
    WaitingRagdoll(Scene& scene, glm::vec3 at) {
        for (int i = 0; i < 2; ++i) {
            SceneObject& part = scene.CreateObject(i == 0 ? "Hips" : "Head");
            part.GetTransform().SetPosition(at + glm::vec3(0.0f, 1.0f + 0.8f * i, 0.0f));
            part.AddComponent<SphereCollider>();
            bodies[i] = &part.AddComponent<Rigidbody>();
            bodies[i]->SetDetectCollisions(false);
        }
        bodies[1]->GetSceneObject().AddComponent<CharacterJoint>().connectedBody =
            Ref<Rigidbody>(bodies[0]);
    }
    void Fall() {
        for (Rigidbody* body : bodies) body->SetDetectCollisions(true);
    }
    void StandUp() {
        for (Rigidbody* body : bodies) body->SetDetectCollisions(false);
    }
};

TEST_F(PhysicsMemoryTest, AFallAfterTheReservationTakesOnlyKeptBlocks) {
    Scene scene{"PhysicsMemoryTest"};
    WaitingRagdoll first(scene, glm::vec3(0.0f));
    WaitingRagdoll second(scene, glm::vec3(20.0f, 0.0f, 0.0f));
    scene.Frame(1.0f / 60.0f);
    // The first fall also grows the world's own lists to their peak, once.
    first.Fall();
    scene.Frame(1.0f / 60.0f);
    first.StandUp();
    scene.Frame(1.0f / 60.0f);

    Recycled::ReleaseKept();
    PhysicsMemory::ReserveForKeptOutBodies(scene);
    const std::size_t kept = Recycled::KeptBlocks();
    const std::size_t inUse = PhysicsMemory::BlocksInUse();
    second.Fall();
    scene.Frame(1.0f / 60.0f);
    const std::size_t taken = PhysicsMemory::BlocksInUse() - inUse;
    EXPECT_GT(taken, 0u) << "the bodies and their joint came into Bullet";
    EXPECT_EQ(Recycled::KeptBlocks() + taken, kept) << "no block of the fall was fresh";
}

TEST(PhysicsMemoryDeathTest, ABlockNotMadeByTheAllocatorIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(16) unsigned char notFromBullet[64] = {};
    EXPECT_DEATH(PhysicsMemory::Free(notFromBullet + 32), "not made by its allocator");
}

}  // namespace
}  // namespace Platform
