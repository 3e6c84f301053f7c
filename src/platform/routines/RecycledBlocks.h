#pragma once
// Size-bucketed free lists of memory blocks, kept by each thread.
//
// Coroutine frames and the parts of a tween are made and dropped many times
// a battle frame; asking the heap for each one costs time and scatters them.
// A block given back is kept for the next request of its size bucket; a
// request larger than the largest bucket goes to the heap and straight back.
// Every block a thread keeps is freed when the thread ends, so the leak
// checker stays quiet; under AddressSanitizer a kept block is poisoned, so a
// use after it was given back is still reported.
#include <cstddef>
#include <new>

namespace Platform::Recycled {

// The largest request a bucket serves; larger ones go to the heap.
inline constexpr std::size_t kLargestBucket = 2048;

void* Allocate(std::size_t size);
// `size` must be the size the block was asked for.
void Deallocate(void* block, std::size_t size) noexcept;

// Keeps at least `count` blocks of `size`'s bucket ready on this thread (as
// far as the bucket keeps blocks), so that the next requests of that size do
// not reach the heap. A size larger than the largest bucket does nothing.
void Reserve(std::size_t size, std::size_t count);

// Blocks this thread keeps for reuse, and how many it handed out that are
// not back yet (large ones included).
std::size_t KeptBlocks();
std::size_t BlocksInUse();
// Frees every block this thread keeps (blocks in use are not affected).
void ReleaseKept();

// A standard allocator over the buckets (for allocate_shared, containers).
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Deallocate(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const Allocator&, const Allocator<U>&) noexcept {
        return true;
    }
};

}  // namespace Platform::Recycled
