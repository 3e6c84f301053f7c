#include "platform/physics/PhysicsMemory.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/AddressPoison.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routines/RecycledBlocks.h"
#include "platform/scene/Scene.h"

namespace Platform::PhysicsMemory {
namespace {

// Written just in front of every block handed to Bullet.
struct Header {
    std::uint32_t carrierSize;  // what was asked of the recycled blocks
    std::uint32_t offset;       // from the carrier's start to the block
    std::uint64_t check;        // the block's address mixed with a constant
};
static_assert(sizeof(Header) == 16);
constexpr std::size_t kHeaderSize = sizeof(Header);
// Carriers come from operator new, aligned at least this much.
constexpr std::size_t kCarrierAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kCarrierAlignment >= kHeaderSize);

constexpr std::uint64_t kCheckKey = 0x9e3779b97f4a7c15ull;

std::uint64_t CheckOf(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) ^ kCheckKey;
}

std::atomic<std::size_t> inUse{0};
std::atomic<bool> installed{false};

void* BulletAllocate(std::size_t size, int alignment) {
    return Allocate(size, alignment);
}
void BulletFree(void* block) {
    Free(block);
}

[[noreturn]] void Foreign(const void* block) {
    std::fprintf(stderr,
                 "PhysicsMemory: Bullet gave back %p, a block that was not made by its "
                 "allocator (was a Bullet object made before the allocator was installed?)\n",
                 block);
    std::abort();
}

// Carriers too large for the recycled buckets: Bullet's big arrays (the
// pair cache, the solver's pools, the islands' lists). An array doubles
// through the same sizes every time, so they are kept by exact size: the
// block one array gave up is what the next array of its kind asks for, and a
// level's reservation stays ready for the array that needs it. Each size
// keeps a bounded number of bytes; more go back to the heap.
constexpr std::size_t kLargeSizes = 48;
constexpr std::size_t kLargeMostKeptBytes = 1024 * 1024;
constexpr std::size_t kLargeLeastKept = 4;

struct KeptBlock {
    KeptBlock* next;
};

struct LargeList {
    std::size_t size = 0;
    std::size_t kept = 0;
    KeptBlock* head = nullptr;
};

struct LargeBlocks {
    std::array<LargeList, kLargeSizes> lists{};

    LargeList* Find(std::size_t size) {
        for (LargeList& list : lists)
            if (list.size == size) return &list;
        return nullptr;
    }
    void* Take(std::size_t size) {
        LargeList* list = Find(size);
        if (!list || !list->head) return nullptr;
        KeptBlock* block = list->head;
        ARENA_UNPOISON(block, size);
        list->head = block->next;
        --list->kept;
        return block;
    }
    bool Keep(void* block, std::size_t size) {
        LargeList* list = Find(size);
        if (!list)
            for (LargeList& free : lists)
                if (free.kept == 0) {
                    free.size = size;
                    list = &free;
                    break;
                }
        if (!list || list->kept >= std::max(kLargeLeastKept, kLargeMostKeptBytes / size))
            return false;
        auto* node = static_cast<KeptBlock*>(block);
        node->next = list->head;
        list->head = node;
        ++list->kept;
        ARENA_POISON(block, size);
        return true;
    }
    ~LargeBlocks();
};

// Trivially destructible, so that a block given back while the thread's
// objects are destroyed still finds out that the lists are gone.
thread_local bool largeGone = false;

LargeBlocks::~LargeBlocks() {
    for (LargeList& list : lists)
        while (KeptBlock* block = list.head) {
            ARENA_UNPOISON(block, list.size);
            list.head = block->next;
            ::operator delete(block);
        }
    largeGone = true;
}

LargeBlocks& Large() {
    thread_local LargeBlocks blocks;
    return blocks;
}

void* CarrierAllocate(std::size_t size) {
    if (size <= Recycled::kLargestBucket) return Recycled::Allocate(size);
    if (!largeGone)
        if (void* kept = Large().Take(size)) return kept;
    return ::operator new(size);
}

void CarrierFree(void* carrier, std::size_t size) noexcept {
    if (size <= Recycled::kLargestBucket) {
        Recycled::Deallocate(carrier, size);
        return;
    }
    if (!largeGone && Large().Keep(carrier, size)) return;
    ::operator delete(carrier);
}

// Installed while the library loads, ahead of any Bullet object.
[[maybe_unused]] const bool installedAtLoad = (Install(), true);

}  // namespace

void Install() {
    if (installed.exchange(true)) return;
    btAlignedAllocSetCustomAligned(BulletAllocate, BulletFree);
}

bool Installed() {
    return installed.load();
}

void* Allocate(std::size_t size, int alignment) {
    std::size_t align = alignment > static_cast<int>(kCarrierAlignment)
                            ? static_cast<std::size_t>(alignment)
                            : kCarrierAlignment;
    // Room for the header in front, and for moving the block up to a
    // larger alignment than the carrier's.
    std::size_t slack = align > kCarrierAlignment ? align : 0;
    std::size_t carrierSize = size + kHeaderSize + slack;
    if (carrierSize < size || carrierSize > UINT32_MAX) return nullptr;
    auto* carrier = static_cast<unsigned char*>(CarrierAllocate(carrierSize));
    auto start = reinterpret_cast<std::uintptr_t>(carrier) + kHeaderSize;
    auto aligned = (start + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
    auto* block = reinterpret_cast<unsigned char*>(aligned);
    Header header{static_cast<std::uint32_t>(carrierSize),
                  static_cast<std::uint32_t>(block - carrier), CheckOf(block)};
    __builtin_memcpy(block - kHeaderSize, &header, kHeaderSize);
    inUse.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Free(void* block) noexcept {
    if (!block) return;
    auto* bytes = static_cast<unsigned char*>(block);
    Header header;
    __builtin_memcpy(&header, bytes - kHeaderSize, kHeaderSize);
    if (header.check != CheckOf(block)) Foreign(block);
    // A stale header left in a recycled block must not pass twice.
    header.check = 0;
    __builtin_memcpy(bytes - kHeaderSize, &header, kHeaderSize);
    inUse.fetch_sub(1, std::memory_order_relaxed);
    CarrierFree(bytes - header.offset, header.carrierSize);
}

std::size_t BlocksInUse() {
    return inUse.load(std::memory_order_relaxed);
}

std::size_t KeptLargeBlocks() {
    if (largeGone) return 0;
    std::size_t n = 0;
    for (const LargeList& list : Large().lists) n += list.kept;
    return n;
}

namespace {

// Blocks taken for a reservation, chained through themselves.
struct Taken {
    Taken* next;
};

void Take(std::size_t size, std::size_t count, Taken*& taken) {
    for (std::size_t i = 0; i < count; ++i) {
        auto* block = static_cast<Taken*>(Allocate(std::max(size, sizeof(Taken)), 16));
        block->next = taken;
        taken = block;
    }
}

void GiveBack(Taken* taken) {
    while (taken) {
        Taken* next = taken->next;
        Free(taken);
        taken = next;
    }
}

}  // namespace

void Reserve(std::size_t size, std::size_t count) {
    // All taken before any is given back, so that `count` are kept at once.
    Taken* taken = nullptr;
    Take(size, count, taken);
    GiveBack(taken);
}

namespace {
void TakeArrayGrowth(std::size_t elementSize, std::size_t most, std::size_t count, Taken*& taken) {
    if (elementSize == 0 || most == 0 || count == 0) return;
    for (std::size_t capacity = 1;; capacity *= 2) {
        Take(capacity * elementSize, count, taken);
        if (capacity >= most) break;
    }
}
}  // namespace

void ReserveArrayGrowth(std::size_t elementSize, std::size_t most, std::size_t count) {
    Taken* taken = nullptr;
    TakeArrayGrowth(elementSize, most, count, taken);
    GiveBack(taken);
}

void ReservePairs(btHashedOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
    btBroadphasePairArray& array = cache.getOverlappingPairArray();
    if (pairs <= array.capacity()) return;
    // The cache sizes its hash tables to its pair array only when the array
    // grows while a pair is added (growTables is its own), so room is made
    // the way a crowd of pairs would make it: pairs of stand-in proxies are
    // added until the array has grown far enough, then taken out again,
    // newest first, which leaves every real pair where it was. Their ids
    // are above any the broadphase hands out, so they never meet a real
    // pair, and the game's pair filter is set aside meanwhile: it would
    // look for colliders behind them.
    const int room = pairs - array.size();
    std::vector<btBroadphaseProxy> proxies(static_cast<std::size_t>(room) + 1);
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        btBroadphaseProxy& proxy = proxies[i];
        proxy.m_clientObject = nullptr;
        proxy.m_collisionFilterGroup = -1;
        proxy.m_collisionFilterMask = -1;
        proxy.m_uniqueId = INT_MAX - static_cast<int>(i);
    }
    btOverlapFilterCallback* filter = cache.getOverlapFilterCallback();
    cache.setOverlapFilterCallback(nullptr);
    std::size_t added = 0;
    while (array.capacity() < pairs && added + 1 < proxies.size()) {
        cache.addOverlappingPair(&proxies[0], &proxies[added + 1]);
        ++added;
    }
    while (added > 0) {
        cache.removeOverlappingPair(&proxies[0], &proxies[added], &dispatcher);
        --added;
    }
    cache.setOverlapFilterCallback(filter);
}

namespace {
// The island manager's lists of a step's manifolds and of one island's
// bodies are private, with no way to size them. An explicit instantiation
// may name a private member (the standard exempts it from access checks),
// so this names them once, here, rather than growing them with a step the
// game never asked for.
template <class Tag, typename Tag::type Member>
struct Expose {
    friend typename Tag::type MemberOf(Tag) { return Member; }
};
struct IslandManifolds {
    using type = btAlignedObjectArray<btPersistentManifold*> btSimulationIslandManager::*;
    friend type MemberOf(IslandManifolds);
};
struct IslandBodies {
    using type = btAlignedObjectArray<btCollisionObject*> btSimulationIslandManager::*;
    friend type MemberOf(IslandBodies);
};
template struct Expose<IslandManifolds, &btSimulationIslandManager::m_islandmanifold>;
template struct Expose<IslandBodies, &btSimulationIslandManager::m_islandBodies>;
}  // namespace

void ReserveIslands(btSimulationIslandManager& islands, int bodies, int manifolds) {
    (islands.*MemberOf(IslandManifolds{})).reserve(manifolds);
    (islands.*MemberOf(IslandBodies{})).reserve(bodies);
    // The union-find has one element per body of the world; sizing it up
    // and back down leaves the elements it holds as they were.
    btUnionFind& unionFind = islands.getUnionFind();
    int elements = unionFind.getNumElements();
    if (bodies > elements) {
        unionFind.allocate(bodies);
        unionFind.allocate(elements);
    }
}

namespace {
constexpr int PairsPerBody = 4;
constexpr std::size_t ManifoldsPerBody = 2;

std::size_t WorldBodies(const Scene& scene) {
    auto* physics = scene.TryGetService<PhysicsWorld>();
    return physics ? static_cast<std::size_t>(physics->BulletWorld().getNumCollisionObjects()) : 0;
}
}  // namespace

void ReserveForKeptOutBodies(const Scene& scene) {
    std::size_t bodies = 0;
    for (const Rigidbody* body : scene.FindAll<Rigidbody>(true))
        if (!body->DetectCollisions()) ++bodies;
    std::size_t joints = scene.FindAll<Joint>(true).size();
    if (bodies == 0 && joints == 0) return;
    constexpr std::size_t shape =
        std::max({sizeof(btCapsuleShape), sizeof(btBoxShape), sizeof(btSphereShape)});
    constexpr std::size_t constraint =
        std::max(sizeof(btConeTwistConstraint), sizeof(btHingeConstraint));
    // Sizes that share a list add up: everything is taken before any of it
    // is given back.
    Taken* taken = nullptr;
    Take(sizeof(btRigidBody), bodies, taken);
    Take(shape, bodies, taken);
    Take(sizeof(btDbvtProxy), bodies, taken);
    // A leaf and the inner node above it for each body that comes in.
    Take(sizeof(btDbvtNode), 2 * bodies, taken);
    Take(constraint, joints, taken);
    // Both bodies of a joint grow their list of constraints: one, then two.
    Take(sizeof(btTypedConstraint*), 2 * joints, taken);
    Take(2 * sizeof(btTypedConstraint*), 2 * joints, taken);
    // The world's island callback gathers small islands' bodies, manifolds
    // and joints into batches for the solver, in three lists of pointers of
    // its own that nothing outside Bullet can reach: the blocks they double
    // through as the fallen crowd grows are made ready too. Taken with the
    // rest, as blocks of one size serve both.
    const std::size_t manifolds = ManifoldsPerBody * (bodies + WorldBodies(scene));
    TakeArrayGrowth(sizeof(void*), std::max(manifolds, joints), 3, taken);
    GiveBack(taken);
}

namespace {
// The solver's and the dispatcher's working arrays are theirs alone; a
// pointer to member named through a derived class reaches them without
// changing either.
struct SolverPools : btSequentialImpulseConstraintSolver {
    static void Reserve(btSequentialImpulseConstraintSolver& solver, int bodies, int contacts,
                        int frictions, int joints, int rows) {
        (solver.*&SolverPools::m_tmpSolverBodyPool).reserve(bodies);
        (solver.*&SolverPools::m_tmpSolverContactConstraintPool).reserve(contacts);
        (solver.*&SolverPools::m_orderTmpConstraintPool).reserve(contacts);
        (solver.*&SolverPools::m_tmpSolverContactFrictionConstraintPool).reserve(frictions);
        (solver.*&SolverPools::m_orderFrictionConstraintPool).reserve(frictions);
        (solver.*&SolverPools::m_tmpConstraintSizesPool).reserve(joints);
        (solver.*&SolverPools::m_tmpSolverNonContactConstraintPool).reserve(rows);
        (solver.*&SolverPools::m_orderNonContactConstraintPool).reserve(rows);
    }
};
struct DispatcherManifolds : btCollisionDispatcher {
    static void Reserve(btCollisionDispatcher& dispatcher, int manifolds) {
        (dispatcher.*&DispatcherManifolds::m_manifoldsPtr).reserve(manifolds);
    }
};
}  // namespace

void ReserveSolverRoom(Scene& scene) {
    auto* physics = scene.TryGetService<PhysicsWorld>();
    if (!physics) return;
    btDiscreteDynamicsWorld& world = physics->BulletWorld();
    int bodies = world.getNumCollisionObjects();
    for (const Rigidbody* body : scene.FindAll<Rigidbody>(true))
        if (!body->DetectCollisions()) ++bodies;
    const int joints = static_cast<int>(scene.FindAll<Joint>(true).size());
    // A body touches a few others at once, each touch up to four points with
    // two friction rows each; a joint solves up to six rows.
    const int contacts = 8 * bodies;
    if (auto* solver =
            dynamic_cast<btSequentialImpulseConstraintSolver*>(world.getConstraintSolver()))
        SolverPools::Reserve(*solver, bodies + 1, contacts, 2 * contacts, joints, 6 * joints);
    const int manifolds = static_cast<int>(ManifoldsPerBody) * bodies;
    if (auto* dispatcher = dynamic_cast<btCollisionDispatcher*>(world.getDispatcher())) {
        DispatcherManifolds::Reserve(*dispatcher, manifolds);
        // A body's bounds meet a few others' at once; a fallen crowd's
        // bones meet the floor, each other and the capsules around them.
        if (auto* cache = dynamic_cast<btHashedOverlappingPairCache*>(
                world.getBroadphase()->getOverlappingPairCache()))
            ReservePairs(*cache, *dispatcher, PairsPerBody * bodies);
    }
    world.getCollisionObjectArray().reserve(bodies);
    world.getNonStaticRigidBodies().reserve(bodies);
    if (btSimulationIslandManager* islands = world.getSimulationIslandManager())
        ReserveIslands(*islands, bodies, manifolds);
    physics->ReserveBodyRoom(static_cast<std::size_t>(bodies));
}

}  // namespace Platform::PhysicsMemory
