#include "platform/physics/PhysicsMemory.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    auto* carrier = static_cast<unsigned char*>(Recycled::Allocate(carrierSize));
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
    Recycled::Deallocate(bytes - header.offset, header.carrierSize);
}

std::size_t BlocksInUse() {
    return inUse.load(std::memory_order_relaxed);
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
    if (auto* dispatcher = dynamic_cast<btCollisionDispatcher*>(world.getDispatcher()))
        DispatcherManifolds::Reserve(*dispatcher, 2 * bodies);
}

}  // namespace Platform::PhysicsMemory
