#pragma once
// Counts the heap allocations that Bullet and Detour make through their own
// allocator hooks, next to the operator new count of AllocationCounter.h
// (include that first, in the same single source file of a benchmark).
//
// Bullet's aligned allocator is the engine's (platform/physics/PhysicsMemory),
// installed when the engine loads: it carries Bullet's blocks in recycled
// blocks whose fresh ones come from operator new, so what of Bullet's memory
// truly reaches the heap is in the operator new count. The hook here counts
// Bullet's allocations only in a program without that allocator.
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>

#include <atomic>
#include <cstdlib>

#include "AllocationCounter.h"

namespace BenchAllocations {
inline std::atomic<long long> libraryCalls{0};
inline void* LibraryAllocate(std::size_t size) {
    libraryCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
inline void* DetourAllocate(std::size_t size, dtAllocHint) {
    return LibraryAllocate(size);
}
inline void LibraryFree(void* p) {
    std::free(p);
}
// Routes Bullet's and Detour's allocations through the counter; call it
// before any world is built.
inline void CountLibraryAllocations() {
    btAlignedAllocSetCustom(LibraryAllocate, LibraryFree);
    dtAllocSetCustom(DetourAllocate, LibraryFree);
}
// Allocations through operator new and the libraries' hooks so far.
inline long long AllAllocations() {
    return Count() + libraryCalls.load(std::memory_order_relaxed);
}
}  // namespace BenchAllocations
