// Bullet's memory: every block Bullet asks for comes from the recycled
// blocks, at the alignment it asks for; a block given back is reused; worlds
// made and dropped in any order give every block back; and a block that was
// not made by the allocator is refused loudly instead of being kept.
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <tuple>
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
    // The order of these members matters. The world holds pointers to the four parts above it, so
    // they are built before it and destroyed after it. The bodies come last and so go first, while
    // the shapes they point to still exist.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape floor{btVector3(0, 1, 0), 0};
    btSphereShape ball{0.5f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareWorld(int balls) {
        // Mass 0 makes the floor a static body. It is always bodies[0], so ball i is bodies[i +
        // 1].
        bodies.push_back(std::make_unique<btRigidBody>(0.0f, nullptr, &floor));
        for (int i = 0; i < balls; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &ball, btVector3(1, 1, 1));
            // Neighbouring balls are sqrt(0.09 + 0.81), about 0.95, apart but 1 wide, and ball 0
            // starts 0.1 deep in the floor. Contacts therefore exist from the first step.
            info.m_startWorldTransform.setOrigin(btVector3(0.3f * i, 0.4f + 0.9f * i, 0));
            bodies.push_back(std::make_unique<btRigidBody>(info));
        }
        for (auto& body : bodies) world.addRigidBody(body.get());
        // With 0 substeps Bullet takes one step of exactly the time given, instead of saving time
        // up for fixed steps.
        world.stepSimulation(1.0f / 60.0f, 0);
    }
    // The bodies are destroyed before the world, so they must leave it first; otherwise the
    // world's destructor would walk over dangling pointers.
    ~BareWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
};

class PhysicsMemoryTest : public ::testing::Test {
protected:
    // Other code may already hold blocks, so tests compare against this count and not against
    // zero.
    void SetUp() override { inUse = PhysicsMemory::BlocksInUse(); }
    // Runs after the test body has returned, when its local worlds and scenes are gone. A test
    // that drops its worlds therefore needs no leak check of its own.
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
        // Kept apart from the requested alignment because small requests still get 16: one byte at
        // alignment 1 is expected on a 16-byte boundary.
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
        // This holds for the request of 0 bytes too, which must still give a real pointer.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.expectedAlignment, 0u);
        std::memset(first, 0xab, c.size);  // the whole request is usable
        btAlignedFree(first);
        void* again = btAlignedAlloc(c.size, c.alignment);
        // The 16 stands for the header. A request of kLargestBucket - 16 just fits and must come
        // back at the same address; one of kLargestBucket is over, so its second address is left
        // unchecked.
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
    // The oldest world goes first while b lives on, so c may be built from blocks that a gave
    // back. Blocks are thus returned in neither creation order nor its reverse, and TearDown does
    // the final count.
    a.reset();
    auto c = std::make_unique<BareWorld>(2);
    {
        // The engine's own world, in a scene, beside the bare ones.
        Scene scene{"PhysicsMemoryTest"};
        SceneObject& ball = scene.CreateObject("Ball");
        ball.AddComponent<SphereCollider>();
        ball.AddComponent<Rigidbody>();
        scene.Frame(1.0f / 60.0f);
        // Drops a bare world between two frames of the scene, which must go on stepping
        // undisturbed.
        b.reset();
        scene.Frame(1.0f / 60.0f);
    }
    c.reset();
}

TEST_F(PhysicsMemoryTest, ABlockMayBeGivenBackOnAnotherThread) {
    void* block = nullptr;
    // The allocating thread has ended before the block is freed here, so a block must outlive its
    // thread and the count must cover all threads. The join also makes the pointer safe to read.
    std::thread([&] { block = btAlignedAlloc(200, 16); }).join();
    EXPECT_EQ(PhysicsMemory::BlocksInUse(), inUse + 1);
    btAlignedFree(block);
    std::thread([] { btAlignedFree(btAlignedAlloc(200, 16)); }).join();
}

TEST_F(PhysicsMemoryTest, ReservedBlocksServeTheNextRequestsOfTheirSize) {
    // Blocks left over from earlier tests could meet the count below by themselves, so they are
    // let go first.
    Recycled::ReleaseKept();
    constexpr std::size_t count = 40;
    PhysicsMemory::Reserve(600, count);
    const std::size_t kept = Recycled::KeptBlocks();
    EXPECT_GE(kept, count);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back(btAlignedAlloc(600, 16));
    // Each request must lower the kept count by exactly one: with 40 kept, 40 requests leave 0. A
    // fresh block would leave the number too high.
    EXPECT_EQ(Recycled::KeptBlocks(), kept - count) << "every one came from the kept blocks";
    for (void* block : blocks) btAlignedFree(block);
}

// Two bodies kept out of the world, joined by a joint, as a standing
// character's ragdoll waits for its fall.
struct WaitingRagdoll {
    // Plain pointers to components of the scene's objects, so the scene must outlive this struct.
    Rigidbody* bodies[2] = {};
    WaitingRagdoll(Scene& scene, glm::vec3 at) {
        for (int i = 0; i < 2; ++i) {
            SceneObject& part = scene.CreateObject(i == 0 ? "Hips" : "Head");
            part.GetTransform().SetPosition(at + glm::vec3(0.0f, 1.0f + 0.8f * i, 0.0f));
            part.AddComponent<SphereCollider>();
            bodies[i] = &part.AddComponent<Rigidbody>();
            bodies[i]->SetDetectCollisions(false);
        }
        // The joint sits on the head and points to the hips, so both bodies must exist before it
        // is connected.
        bodies[1]->GetSceneObject().AddComponent<CharacterJoint>().connectedBody =
            Ref<Rigidbody>(bodies[0]);
    }
    // Only flips the flags; the test runs a frame afterwards before it looks at the effect.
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
    // Stands 20 units away from the first, so the two falls do not touch each other.
    WaitingRagdoll second(scene, glm::vec3(20.0f, 0.0f, 0.0f));
    scene.Frame(1.0f / 60.0f);
    // The first fall also grows the world's own lists to their peak, once.
    first.Fall();
    scene.Frame(1.0f / 60.0f);
    first.StandUp();
    scene.Frame(1.0f / 60.0f);

    // The first fall's returned blocks would also serve the second. Dropping them leaves the
    // reservation as the only source of kept blocks.
    Recycled::ReleaseKept();
    PhysicsMemory::ReserveForKeptOutBodies(scene);
    const std::size_t kept = Recycled::KeptBlocks();
    // Hides the fixture's member of the same name: this baseline is taken after the reservation,
    // while TearDown still uses the one from SetUp.
    const std::size_t inUse = PhysicsMemory::BlocksInUse();
    second.Fall();
    scene.Frame(1.0f / 60.0f);
    const std::size_t taken = PhysicsMemory::BlocksInUse() - inUse;
    EXPECT_GT(taken, 0u) << "the bodies and their joint came into Bullet";
    // A kept block that is taken moves from one count to the other, so the sum stays: 50 kept and
    // 12 taken leave 38. A fresh block would raise taken without lowering kept.
    EXPECT_EQ(Recycled::KeptBlocks() + taken, kept) << "no block of the fall was fresh";
}

// Proxies for a pair cache on its own: ids from 1, as a broadphase gives.
struct Proxies {
    // Sized once and never grown, because the caches hold pointers to its elements.
    std::vector<btBroadphaseProxy> proxies;
    explicit Proxies(int count) : proxies(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            btBroadphaseProxy& proxy = proxies[static_cast<std::size_t>(i)];
            proxy.m_clientObject = nullptr;
            proxy.m_collisionFilterGroup = 1;
            proxy.m_collisionFilterMask = -1;
            // The cache hashes and orders pairs by this id, so ids must differ. Index i has id i +
            // 1, which is why the clean-up loop subtracts 1.
            proxy.m_uniqueId = i + 1;
        }
    }
    btBroadphaseProxy* operator[](int i) { return &proxies[static_cast<std::size_t>(i)]; }
};

// The pairs of a cache, in its order, by their proxies' ids.
std::vector<std::pair<int, int>> PairIds(btHashedOverlappingPairCache& cache) {
    std::vector<std::pair<int, int>> ids;
    btBroadphasePairArray& array = cache.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        ids.emplace_back(array[i].m_pProxy0->getUid(), array[i].m_pProxy1->getUid());
    return ids;
}

// Counts what it is asked, and lets everything meet.
struct CountingFilter : btOverlapFilterCallback {
    // Mutable because Bullet's callback is const.
    mutable int asked = 0;
    bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override {
        ++asked;
        return true;
    }
};

TEST_F(PhysicsMemoryTest, AReservedPairCacheAddsFindsAndRemovesPairsAsAnUnreservedOne) {
    struct Case {
        const char* name;
        int before;   // pairs in the cache when the room is made
        int reserve;  // room asked for
    };
    const Case cases[] = {
        {"empty cache", 0, 2048},
        {"a few pairs already", 5, 2048},
        {"more pairs than the first doublings", 300, 1500},
        {"room it already has", 40, 16},
    };
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Proxies proxies(80);
        // The same pairs, in the same order, into a reserved and a plain cache.
        auto pairAt = [&](int n) {
            // Walks rings of neighbours: n = 0 gives indices 0 and 1, 79 gives 79 and 0, 80 gives
            // 0 and 2. The largest case stops at n = 2046, a distance of 26, so no pair repeats in
            // either order.
            return std::make_pair(proxies[n % 80], proxies[(n / 80 + n % 80 + 1) % 80]);
        };
        btHashedOverlappingPairCache reserved, plain;
        CountingFilter filter;
        reserved.setOverlapFilterCallback(&filter);
        plain.setOverlapFilterCallback(&filter);
        int added = 0;
        auto add = [&](int count) {
            for (int i = 0; i < count; ++i, ++added) {
                auto [a, b] = pairAt(added);
                reserved.addOverlappingPair(a, b);
                plain.addOverlappingPair(a, b);
            }
        };
        add(c.before);
        const auto idsBefore = PairIds(reserved);
        // Both caches share the filter, so the count is taken right before the reservation, with
        // no adds in between.
        const int askedBefore = filter.asked;

        PhysicsMemory::ReservePairs(reserved, dispatcher, c.reserve);
        EXPECT_GE(reserved.getOverlappingPairArray().capacity(), c.reserve);
        EXPECT_EQ(PairIds(reserved), idsBefore) << "the pairs it held stay, in their order";
        EXPECT_EQ(filter.asked, askedBefore) << "the game's filter saw no stand-in";
        EXPECT_EQ(reserved.getOverlapFilterCallback(), &filter) << "and is back in place";

        const int capacity = reserved.getOverlappingPairArray().capacity();
        // Fills up to one pair short of the room: 2048 - 5 - 1 adds 2042 to the 5 there, 2047 in
        // all. For room 16 with 40 pairs the result is negative and nothing is added.
        add(std::max(0, std::min(c.reserve, 6000) - c.before - 1));
        if (c.reserve > c.before) {
            EXPECT_EQ(reserved.getOverlappingPairArray().capacity(), capacity)
                << "the pairs fit the room made";
        }
        EXPECT_EQ(PairIds(reserved), PairIds(plain));
        for (int n = 0; n < added; ++n) {
            auto [a, b] = pairAt(n);
            EXPECT_NE(reserved.findPair(a, b), nullptr) << "pair " << n;
        }
        // Every third pair out, from the middle: the rest are still found,
        // the removed ones are not, and both caches agree on the order.
        for (int n = added / 2; n < added; n += 3) {
            auto [a, b] = pairAt(n);
            reserved.removeOverlappingPair(a, b, &dispatcher);
            plain.removeOverlappingPair(a, b, &dispatcher);
        }
        for (int n = 0; n < added; ++n) {
            auto [a, b] = pairAt(n);
            // Must pick the same pairs as the removal loop: with 40 added, that is 20, 23, 26 and
            // so on up to 38.
            bool removed = n >= added / 2 && (n - added / 2) % 3 == 0;
            EXPECT_EQ(reserved.findPair(a, b) == nullptr, removed) << "pair " << n;
        }
        // Removal moves the last pair into the gap, so the order changes; it matches only if both
        // caches kept the same order all along.
        EXPECT_EQ(PairIds(reserved), PairIds(plain));
        // The caches own no algorithm here; empty them before the proxies go.
        for (auto [a, b] : PairIds(plain)) {
            // PairIds returns a copy, so removing pairs does not disturb the loop. The list comes
            // from the plain cache, so an empty reserved cache at the end shows it held no extra
            // pair.
            reserved.removeOverlappingPair(proxies[a - 1], proxies[b - 1], &dispatcher);
            plain.removeOverlappingPair(proxies[a - 1], proxies[b - 1], &dispatcher);
        }
        EXPECT_EQ(reserved.getNumOverlappingPairs(), 0);
    }
}

// A pile of balls on a floor, each step's pairs, manifolds and contacts, and
// where the balls end up: the same with the room made as without it.
TEST_F(PhysicsMemoryTest, AWorldWithTheRoomMadeStepsAsOneWithout) {
    constexpr int balls = 120;
    BareWorld reserved(balls), plain(balls);
    // The cast holds because btDbvtBroadphase makes a hashed pair cache when it is given none.
    auto* cache =
        static_cast<btHashedOverlappingPairCache*>(reserved.broadphase.getOverlappingPairCache());
    PhysicsMemory::ReservePairs(*cache, reserved.dispatcher, 4 * balls);
    // The extra one is the floor, which is a body too. Both worlds have already stepped once in
    // their constructors, so room is made in structures already in use.
    PhysicsMemory::ReserveIslands(*reserved.world.getSimulationIslandManager(), balls + 1,
                                  2 * balls);
    PhysicsMemory::ReserveArrayGrowth(sizeof(void*), 2 * balls, 3);
    EXPECT_GE(cache->getOverlappingPairArray().capacity(), 4 * balls);

    auto contacts = [](BareWorld& w) {
        std::vector<std::tuple<int, int, int>> found;
        for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
            // Bodies are named by broadphase id, since pointers differ between the worlds. Both
            // add their bodies in the same order, so the ids agree.
            found.emplace_back(m->getBody0()->getBroadphaseHandle()->getUid(),
                               m->getBody1()->getBroadphaseHandle()->getUid(), m->getNumContacts());
        }
        return found;
    };
    int touching = 0;
    for (int step = 0; step < 90; ++step) {
        reserved.world.stepSimulation(1.0f / 60.0f, 0);
        plain.world.stepSimulation(1.0f / 60.0f, 0);
        auto* plainCache =
            static_cast<btHashedOverlappingPairCache*>(plain.broadphase.getOverlappingPairCache());
        // ASSERT stops at the first step that differs, because every later step would only repeat
        // the difference.
        ASSERT_EQ(PairIds(*cache), PairIds(*plainCache)) << "step " << step;
        auto found = contacts(reserved);
        ASSERT_EQ(found, contacts(plain)) << "step " << step;
        for (auto& [a, b, points] : found) touching += points > 0;
    }
    // Guards against an empty comparison: two worlds without contacts would agree as well. The sum
    // counts touching manifolds over all 90 steps.
    EXPECT_GT(touching, balls) << "the pile touched";
    for (std::size_t i = 0; i < reserved.bodies.size(); ++i) {
        const btVector3& a = reserved.bodies[i]->getWorldTransform().getOrigin();
        const btVector3& b = plain.bodies[i]->getWorldTransform().getOrigin();
        // Compares bits, not values, so even 0 and -0 would differ. The smallest change in the
        // solver's order could show up here.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(btVector3)), 0) << "ball " << i;
    }
}

TEST_F(PhysicsMemoryTest, ReservedIslandRoomKeepsTheUnionFindAsItWas) {
    BareWorld world(6);
    btUnionFind& unionFind = world.world.getSimulationIslandManager()->getUnionFind();
    std::vector<int> before;
    for (int i = 0; i < unionFind.getNumElements(); ++i) before.push_back(unionFind.find(i));
    // Asks for far more than the 7 bodies here need; neither the answers of find nor the element
    // count may change with it.
    PhysicsMemory::ReserveIslands(*world.world.getSimulationIslandManager(), 500, 1000);
    std::vector<int> after;
    for (int i = 0; i < unionFind.getNumElements(); ++i) after.push_back(unionFind.find(i));
    EXPECT_EQ(after, before);
    EXPECT_EQ(unionFind.getNumElements(), static_cast<int>(before.size())) << "nor its size";
}

// Uses no fixture, and its suite name ends in DeathTest so that GoogleTest runs it before the
// other suites.
TEST(PhysicsMemoryDeathTest, ABlockNotMadeByTheAllocatorIsRefused) {
    // This style starts the test program anew for the dying child instead of going on from a bare
    // fork, which matters in a program that uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alignas(16) unsigned char notFromBullet[64] = {};
    // The address is aligned to 16 and has 32 zeroed bytes on each side within the array. The
    // child must both die and print the given text.
    EXPECT_DEATH(PhysicsMemory::Free(notFromBullet + 32), "not made by its allocator");
}

}  // namespace
}  // namespace Platform
