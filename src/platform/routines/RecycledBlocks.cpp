#include "platform/routines/RecycledBlocks.h"

#include <algorithm>
#include <array>

#include "platform/core/AddressPoison.h"

namespace Platform::Recycled {
namespace {

constexpr std::array<std::size_t, 6> kBucketSizes{64, 128, 256, 512, 1024, kLargestBucket};
static_assert(kBucketSizes.back() == kLargestBucket);
// A bucket keeps at most this many blocks, or this many bytes where that is
// more; more are given back to the heap, so a burst does not hold its peak
// for ever. The bytes let a level's reservation for its crowd's physics
// (hundreds of bodies and constraints of about a kilobyte) stay kept.
constexpr std::size_t kMostKept = 512;
constexpr std::size_t kMostKeptBytes = 1024 * 1024;
// Blocks made for each bucket when a thread first asks: a battle's peak of
// routines and tweens is reached mid-battle, and without them the frames
// that reach a new peak would still go to the heap. About 80 KB a thread.
constexpr std::array<std::size_t, kBucketSizes.size()> kMadeAtFirstUse{64, 64, 64, 32, 32, 0};

struct FreeBlock {
    FreeBlock* next;
};

int BucketOf(std::size_t size) {
    for (std::size_t i = 0; i < kBucketSizes.size(); ++i)
        if (size <= kBucketSizes[i]) return static_cast<int>(i);
    return -1;
}

struct Buckets {
    std::array<FreeBlock*, kBucketSizes.size()> heads{};
    std::array<std::size_t, kBucketSizes.size()> kept{};
    std::size_t inUse = 0;

    Buckets() {
        for (std::size_t i = 0; i < heads.size(); ++i)
            for (std::size_t n = 0; n < kMadeAtFirstUse[i]; ++n)
                Keep(::operator new(kBucketSizes[i]), i);
    }
    void Keep(void* block, std::size_t i) {
        auto* node = static_cast<FreeBlock*>(block);
        node->next = heads[i];
        heads[i] = node;
        ++kept[i];
        ARENA_POISON(block, kBucketSizes[i]);
    }

    void FreeAll() {
        for (std::size_t i = 0; i < heads.size(); ++i) {
            while (FreeBlock* block = heads[i]) {
                ARENA_UNPOISON(block, kBucketSizes[i]);
                heads[i] = block->next;
                ::operator delete(block);
            }
            kept[i] = 0;
        }
    }
    ~Buckets();
};

// Trivially destructible, so it can still be read while the thread's other
// objects are destroyed: a block given back after the buckets are gone goes
// to the heap.
thread_local bool bucketsGone = false;

Buckets::~Buckets() {
    FreeAll();
    bucketsGone = true;
}

Buckets& Local() {
    thread_local Buckets buckets;
    return buckets;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (bucketsGone) return ::operator new(size);
    int bucket = BucketOf(size);
    Buckets& b = Local();
    if (bucket < 0) {
        void* large = ::operator new(size);
        ++b.inUse;
        return large;
    }
    ++b.inUse;
    std::size_t blockSize = kBucketSizes[static_cast<std::size_t>(bucket)];
    if (FreeBlock* block = b.heads[static_cast<std::size_t>(bucket)]) {
        ARENA_UNPOISON(block, blockSize);
        b.heads[static_cast<std::size_t>(bucket)] = block->next;
        --b.kept[static_cast<std::size_t>(bucket)];
        return block;
    }
    try {
        return ::operator new(blockSize);
    } catch (...) {
        --b.inUse;
        throw;
    }
}

void Deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (bucketsGone) {
        ::operator delete(block);
        return;
    }
    Buckets& b = Local();
    // A block may be given back on another thread than the one that made
    // it: every block of a bucket has the same size, so either list takes it.
    if (b.inUse > 0) --b.inUse;
    int bucket = BucketOf(size);
    auto i = static_cast<std::size_t>(bucket);
    if (bucket < 0 || b.kept[i] >= std::max(kMostKept, kMostKeptBytes / kBucketSizes[i])) {
        ::operator delete(block);
        return;
    }
    b.Keep(block, i);
}

void Reserve(std::size_t size, std::size_t count) {
    if (bucketsGone || BucketOf(size) < 0) return;
    auto i = static_cast<std::size_t>(BucketOf(size));
    Buckets& b = Local();
    std::size_t most = std::max(kMostKept, kMostKeptBytes / kBucketSizes[i]);
    while (b.kept[i] < std::min(count, most)) b.Keep(::operator new(kBucketSizes[i]), i);
}

std::size_t KeptBlocks() {
    if (bucketsGone) return 0;
    std::size_t n = 0;
    for (std::size_t k : Local().kept) n += k;
    return n;
}

std::size_t BlocksInUse() {
    return bucketsGone ? 0 : Local().inUse;
}

void ReleaseKept() {
    if (!bucketsGone) Local().FreeAll();
}

}  // namespace Platform::Recycled
