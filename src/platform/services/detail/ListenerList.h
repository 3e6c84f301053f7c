#pragma once
// The listener storage shared by Event and Signal. Not for direct use.
//
// Entries are heap nodes owned through unique_ptr, so a handler that adds
// listeners while it runs never sees its own closure moved by a vector
// reallocation. Removal during a call only marks the node dead; dead nodes are
// erased when the outermost call returns.
#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Platform {

// Names one subscription for Unsubscribe/RemoveListener. Ids are unique in the
// process, so an id handed to the wrong event removes nothing. 0 is never used.
using SubscriptionId = std::uint64_t;

namespace detail {

inline SubscriptionId NextSubscriptionId() {
    static std::atomic<SubscriptionId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// An object + member function pair, compared the way C# compares delegates:
// same object address and same member function.
class MethodIdentity {
public:
    MethodIdentity() = default;

    template <class T, class M>
    requires std::is_member_function_pointer_v<M> MethodIdentity(const T* object, M method)
        : object(object), methodType(&typeid(M)) {
        // Member function pointers are trivially copyable but of varying size
        // and only comparable as their own type, so we keep the bytes and
        // compare them as an M again (never byte-wise).
        static_assert(sizeof(M) <= sizeof(storage), "member function pointer too large");
        std::memcpy(storage.data(), &method, sizeof(M));
        equal = [](const Storage& a, const Storage& b) {
            M ma, mb;
            std::memcpy(&ma, a.data(), sizeof(M));
            std::memcpy(&mb, b.data(), sizeof(M));
            return ma == mb;
        };
    }

    bool Matches(const MethodIdentity& other) const {
        return equal != nullptr && object == other.object && other.methodType != nullptr &&
               std::type_index(*methodType) == std::type_index(*other.methodType) &&
               equal(storage, other.storage);
    }

private:
    using Storage = std::array<unsigned char, 4 * sizeof(void*)>;
    const void* object = nullptr;
    const std::type_info* methodType = nullptr;
    alignas(std::max_align_t) Storage storage{};
    bool (*equal)(const Storage&, const Storage&) = nullptr;
};

template <class... Args>
class ListenerList {
public:
    using Handler = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    SubscriptionId Add(Handler handler, MethodIdentity identity = {}) {
        auto node = std::make_unique<Node>();
        node->id = NextSubscriptionId();
        node->handler = std::move(handler);
        node->identity = identity;
        SubscriptionId id = node->id;
        nodes.push_back(std::move(node));
        ++liveCount;
        return id;
    }

    bool Remove(SubscriptionId id) {
        if (id == 0) return false;
        for (auto& node : nodes) {
            if (node->alive && node->id == id) {
                Kill(*node);
                CompactUnlessCalling();
                return true;
            }
        }
        return false;
    }

    // Removes the most recently added live entry with this identity.
    bool Remove(const MethodIdentity& identity) {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->alive && (*it)->identity.Matches(identity)) {
                Kill(**it);
                CompactUnlessCalling();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& node : nodes) {
            if (node->alive) Kill(*node);
        }
        CompactUnlessCalling();
    }

    std::size_t Count() const { return liveCount; }

    void Call(const Args&... args) {
        if (liveCount == 0) return;
        // Only the entries present when the call began are called; entries
        // added by a handler wait for the next call. Entries removed before
        // their turn are skipped.
        const std::size_t end = nodes.size();
        CallDepth depth(*this);
        for (std::size_t i = 0; i < end; ++i) {
            Node& node = *nodes[i];
            if (node.alive) node.handler(args...);
        }
    }

private:
    struct Node {
        SubscriptionId id = 0;
        Handler handler;
        MethodIdentity identity;
        bool alive = true;
    };

    // Counts nested calls and compacts once the outermost one has finished,
    // also when a handler throws.
    struct CallDepth {
        explicit CallDepth(ListenerList& list) : list(list) { ++list.callDepth; }
        ~CallDepth() {
            --list.callDepth;
            list.CompactUnlessCalling();
        }
        ListenerList& list;
    };

    void Kill(Node& node) {
        node.alive = false;
        --liveCount;
        ++deadCount;
    }

    // A running handler may be a dead node: its closure must live until the
    // outermost call has returned.
    void CompactUnlessCalling() {
        if (callDepth == 0 && deadCount > 0) Compact();
    }

    void Compact() {
        // Closures are destroyed only once the list is consistent again, since
        // a closure's destructor may call back into this list.
        std::vector<std::unique_ptr<Node>> dead;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i]->alive) {
                dead.push_back(std::move(nodes[i]));
            } else if (kept != i) {
                nodes[kept++] = std::move(nodes[i]);
            } else {
                ++kept;
            }
        }
        nodes.resize(kept);
        deadCount = 0;
    }

    std::vector<std::unique_ptr<Node>> nodes;
    std::size_t liveCount = 0;
    std::size_t deadCount = 0;
    int callDepth = 0;
};

}  // namespace detail
}  // namespace Platform
