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

// Gives the scene's physics world, at a level's load, the room its solver
// and dispatcher grow into over a battle (solver bodies, contact, friction
// and joint rows, the manifold list), counted from every body and joint the
// level holds, in or out of the world: growing them to a new peak mid-battle
// reaches the heap. Capacity only: the simulation is the same.
void ReserveSolverRoom(Scene& scene);

}  // namespace Platform::PhysicsMemory
