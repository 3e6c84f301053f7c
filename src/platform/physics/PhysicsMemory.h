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

}  // namespace Platform::PhysicsMemory
