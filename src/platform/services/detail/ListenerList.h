#pragma once
// The listener storage shared by Event and Signal, and Subscription, the
// scoped form of a subscription. The storage is not for direct use.
//
// Entries are heap nodes owned through unique_ptr, so a handler that adds
// listeners while it runs never sees its own closure moved by a vector
// reallocation. Removal during a call only marks the node dead; dead nodes are
// erased when the outermost call returns.
//
// Every entry may have an owner: the life token of the object it is bound to,
// or of the scope it was added in (ListenerScope.h). An entry whose owner is
// gone is never called again: it is skipped, and dropped at the next call or
// addition, so a destroyed component's closure cannot run on freed memory.
#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/services/ListenerScope.h"

namespace Platform {

// Names one subscription for Unsubscribe/RemoveListener. Ids are unique in the
// process, so an id handed to the wrong event removes nothing. 0 is never used.
using SubscriptionId = std::uint64_t;

namespace detail {

// What a Subscription needs of a list: removal by id, and whether the list
// still exists (the handle is cleared when the list goes).
class ListenerListBase {
public:
    virtual bool Remove(SubscriptionId id) = 0;

protected:
    ~ListenerListBase() = default;
};

struct ListenerListHandle {
    ListenerListBase* list = nullptr;
};

// The life token of `object` when it is a scene object, component, asset or
// other Object; null for anything else.
template <class T>
std::shared_ptr<LifeToken> OwnerTokenOf(const T* object) {
    if (object == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<const Object*>(object)->Token();
    } else if constexpr (std::is_polymorphic_v<T>) {
        if (auto* o = dynamic_cast<const Object*>(object)) return o->Token();
        return nullptr;
    } else {
        return nullptr;
    }
}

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
class ListenerList final : public ListenerListBase {
public:
    using Handler = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() {
        if (handle) handle->list = nullptr;
    }

    // `owner` is the token the entry lives by; none given means the current
    // listener scope (the running scene), and a null token the process.
    SubscriptionId Add(Handler handler, MethodIdentity identity = {},
                       std::shared_ptr<LifeToken> owner = nullptr, bool ownerGiven = false) {
        DropOrphansUnlessCalling();
        auto node = std::make_unique<Node>();
        node->id = NextSubscriptionId();
        node->handler = std::move(handler);
        node->identity = identity;
        node->owner = ownerGiven ? std::move(owner) : ListenerScope::Current();
        SubscriptionId id = node->id;
        nodes.push_back(std::move(node));
        ++liveCount;
        Changed();
        return id;
    }

    // The three ways Event and Signal add a listener: a callable bound to the
    // running scene, a callable bound to `owner`, and object->*method (bound
    // to `object` when it is an Object, else to the running scene). An empty
    // callable is ignored and gets id 0. `caller` and `what` name the public
    // call and its argument in the error for a null owner or object.
    SubscriptionId AddCallable(Handler handler) {
        if (!handler) return 0;
        return Add(std::move(handler));
    }

    SubscriptionId AddOwned(const char* caller, const char* what, const Object* owner,
                            Handler handler) {
        if (owner == nullptr) {
            throw std::invalid_argument(std::string(caller) +
                                        ": the owner is null; pass the object the " + what +
                                        " belongs to");
        }
        if (!handler) return 0;
        return Add(std::move(handler), {}, owner->Token(), true);
    }

    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::invocable<M, T*, const Args&...>
        SubscriptionId AddMethod(const char* caller, T* object, M method) {
        if (object == nullptr) {
            throw std::invalid_argument(std::string(caller) +
                                        ": the object is null; pass the instance whose method "
                                        "should be called");
        }
        auto owner = OwnerTokenOf(object);
        bool bound = owner != nullptr;
        return Add([object, method](const Args&... args) { (object->*method)(args...); },
                   MethodIdentity(object, method), std::move(owner), bound);
    }

    bool Remove(SubscriptionId id) override {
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

    // Entries that would be called now (removed ones and those whose owner
    // is gone are not counted).
    std::size_t Count() const {
        std::size_t count = 0;
        for (const auto& node : nodes)
            if (node->alive && node->OwnerAlive()) ++count;
        return count;
    }

    void Call(const Args&... args) {
        if (liveCount == 0) return;
        // Only the entries present when the call began are called; entries
        // added by a handler wait for the next call. Entries removed before
        // their turn, or whose owner is gone by then, are skipped.
        const std::size_t end = nodes.size();
        CallDepth depth(*this);
        for (std::size_t i = 0; i < end; ++i) {
            Node& node = *nodes[i];
            if (!node.alive) continue;
            if (!node.OwnerAlive()) {
                Kill(node);
                continue;
            }
            node.handler(args...);
        }
    }

    // Calls watcher(context) each time an entry is added or removed (also a
    // removal found at a call because the owner is gone), so that the owner
    // of the list can follow whether anyone listens without asking at every
    // call. One watcher per list; nullptr stops watching.
    void Watch(void (*watcher)(void*), void* context) {
        countWatcher = watcher;
        countWatcherContext = context;
    }

    // The handle a Subscription keeps to reach this list while it exists.
    std::weak_ptr<ListenerListHandle> Handle() {
        if (!handle) {
            handle = std::make_shared<ListenerListHandle>();
            handle->list = this;
        }
        return handle;
    }

private:
    struct Node {
        SubscriptionId id = 0;
        Handler handler;
        MethodIdentity identity;
        std::shared_ptr<LifeToken> owner;  // null: lives until removed
        bool alive = true;
        bool OwnerAlive() const { return !owner || owner->alive; }
    };

    // Entries whose owner is gone are dropped even from a list that is never
    // called (a signal nobody dispatches any more would otherwise grow with
    // every scene that listened to it).
    void DropOrphansUnlessCalling() {
        if (callDepth != 0) return;
        for (auto& node : nodes)
            if (node->alive && !node->OwnerAlive()) Kill(*node);
        CompactUnlessCalling();
    }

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
        Changed();
    }

    void Changed() {
        if (countWatcher) countWatcher(countWatcherContext);
    }

    // A running handler may be a dead node: its closure must live until the
    // outermost call has returned.
    void CompactUnlessCalling() {
        if (callDepth == 0 && deadCount > 0) Compact();
    }

    void Compact() {
        // Closures are destroyed only once the list is consistent again, since
        // a closure's destructor may call back into this list. The first dead
        // node (mostly the only one) is held on its own and the rest in the
        // list kept for this, so that removing a listener allocates nothing.
        std::unique_ptr<Node> firstDead;
        std::vector<std::unique_ptr<Node>> moreDead;
        moreDead.swap(spareDead);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i]->alive) {
                if (!firstDead)
                    firstDead = std::move(nodes[i]);
                else
                    moreDead.push_back(std::move(nodes[i]));
            } else if (kept != i) {
                nodes[kept++] = std::move(nodes[i]);
            } else {
                ++kept;
            }
        }
        nodes.resize(kept);
        deadCount = 0;
        firstDead.reset();
        moreDead.clear();
        // A compaction run from a closure's destructor may have left its own
        // list here: keep the larger room.
        if (moreDead.capacity() > spareDead.capacity()) spareDead.swap(moreDead);
    }

    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Node>> spareDead;  // empty; its room is Compact's
    std::size_t liveCount = 0;
    std::size_t deadCount = 0;
    int callDepth = 0;
    std::shared_ptr<ListenerListHandle> handle;
    void (*countWatcher)(void*) = nullptr;
    void* countWatcherContext = nullptr;
};

}  // namespace detail

// A subscription that removes itself when it goes: keep it as a member of
// the object that listens, and the listener ends with that object, whatever
// order things are destroyed in. Made by Event::Connect and Signal::Connect.
// Move-only; an empty one removes nothing. Safe when the event or signal is
// gone first, and during a dispatch (the listener is skipped from then on).
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerListHandle> list, SubscriptionId id)
        : list(std::move(list)), id(id) {}
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept
        : list(std::move(other.list)), id(std::exchange(other.id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list = std::move(other.list);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the listener now (if the list still exists).
    void Reset() {
        if (id == 0) return;
        if (auto handle = list.lock(); handle && handle->list) handle->list->Remove(id);
        list.reset();
        id = 0;
    }
    // Forgets the listener without removing it; returns its id.
    SubscriptionId Release() {
        list.reset();
        return std::exchange(id, 0);
    }
    // Whether it holds a listener of a list that still exists.
    bool Active() const {
        auto handle = list.lock();
        return id != 0 && handle && handle->list;
    }
    SubscriptionId Id() const { return id; }

private:
    std::weak_ptr<detail::ListenerListHandle> list;
    SubscriptionId id = 0;
};

namespace detail {

// The Subscription for an id just added to `list`; an empty one for id 0.
template <class... Args>
Subscription Scoped(ListenerList<Args...>& list, SubscriptionId id) {
    if (id == 0) return {};
    return Subscription(list.Handle(), id);
}

}  // namespace detail

}  // namespace Platform
