#pragma once
// Counts heap allocations made through operator new, for benchmarks that
// report allocations per frame. Include it in exactly one source file of a
// benchmark program: it replaces the global allocation functions.
//
// Every unaligned form is replaced, not just the plain one: the forms left
// out would come from the runtime (the sanitizer's, in a sanitizer build),
// and memory they hand out would then reach our delete and a mismatched free
// (std::stable_sort's nothrow temporary buffer does exactly that). The
// aligned forms stay the runtime's, paired with its own aligned delete.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace BenchAllocations {
inline std::atomic<long long> calls{0};
// Allocations through operator new since the program started.
inline long long Count() {
    return calls.load(std::memory_order_relaxed);
}
inline void* Allocate(std::size_t size) noexcept {
    calls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
// The benchmark loop for a case that does one `step` per iteration: runs it
// and sets the counter `name` to the operator new allocations per step.
template <class Step>
void RunCountingAllocations(benchmark::State& state, const char* name, Step&& step) {
    long long before = Count();
    long long steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    state.counters[name] = benchmark::Counter(static_cast<double>(Count() - before) /
                                              static_cast<double>(steps ? steps : 1));
}
}  // namespace BenchAllocations

// The replaced functions pair malloc with free; GCC cannot see that the two
// sides match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = BenchAllocations::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = BenchAllocations::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return BenchAllocations::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return BenchAllocations::Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
