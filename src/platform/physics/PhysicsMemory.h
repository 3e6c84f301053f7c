#pragma once
// Bullet's memory, recycled.
//
// Bullet asks for memory through one process-wide aligned allocator: for
// every broadphase proxy, tree node, constraint and array it grows. A
// ragdoll's fall brings its bones into the world and its stand-up takes them
// out again, so without recycling every fall and stand-up reached the heap.
// Here every Bullet block is carried by a block of `Platform::Recycled`: a
// block Bullet gives back is kept for the next request of its size, and only
// a fresh block reaches the heap (through operator new, where the
// benchmarks count it).
//
// The allocator is installed when this library is loaded, before any Bullet
// object exists, so every block Bullet frees was made here; it stays
// installed for the life of the process. Each block carries a header with
// the size of its carrier and a check word, so a block that was not made
// here stops the program with a message instead of corrupting the lists.
// What the recycled lists keep is bounded by their own limits.
#include <cstddef>

class btHashedOverlappingPairCache;
class btDispatcher;
class btSimulationIslandManager;

namespace Platform {
class Scene;
}

namespace Platform::PhysicsMemory {

// Routes Bullet's allocations here. Done once when the library loads;
// calling it again does nothing.
void Install();
// Whether Bullet's allocator is this one.
bool Installed();

// Bullet's side of the allocator (what it calls through its hooks).
// `alignment` is a power of two; a smaller one than 16 gives 16.
void* Allocate(std::size_t size, int alignment);
void Free(void* block) noexcept;

// Blocks handed to Bullet that it has not given back yet, on every thread.
std::size_t BlocksInUse();

// Makes `count` blocks of `size` bytes ready on this thread, so that the
// next requests of that size do not reach the heap (as far as the recycled
// lists keep blocks).
void Reserve(std::size_t size, std::size_t count);

// Makes ready, at a level's load, what the first fall of the scene's bodies
// kept out of the world will ask of Bullet: for each such body its Bullet
// body, shape, broadphase proxy and tree nodes; for each joint its
// constraint and the growth of its bodies' constraint lists. A crowd's
// first falls then reuse these instead of reaching the heap mid-battle.
void ReserveForKeptOutBodies(const Scene& scene);

// Gives the scene's physics world, at a level's load, the room it grows
// into over a battle (the solver's bodies, contact, friction and joint rows,
// the manifold list, the pair cache, the islands' lists, the world's body
// lists and its own scratch lists), counted from every body and joint the
// level holds, in or out of the world: growing them to a new peak mid-battle
// reaches the heap. Capacity only: the simulation is the same.
void ReserveSolverRoom(Scene& scene);

// Gives Bullet's pair cache room for `pairs` pairs (rounded up to the
// doubling it grows by) through its own growth, so that a new peak of pairs
// mid-battle neither grows its pair array nor rebuilds its hash tables.
// The pairs it holds, their order and what it finds stay as they were.
void ReservePairs(btHashedOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs);

// Gives the island manager the room a step of `bodies` bodies and
// `manifolds` contact manifolds grows it into. Capacity only.
void ReserveIslands(btSimulationIslandManager& islands, int bodies, int manifolds);

// Makes ready, `count` times over, every block an array of `elementSize`
// elements asks for as it doubles from one element up to `most` (for
// Bullet's arrays that nothing outside it can reach). Blocks above the
// recycled buckets' sizes are kept here, by their exact size.
void ReserveArrayGrowth(std::size_t elementSize, std::size_t most, std::size_t count);

// Large blocks kept on this thread for reuse (those above the recycled
// buckets' sizes).
std::size_t KeptLargeBlocks();

}  // namespace Platform::PhysicsMemory
