#pragma once
// The scene's index of its components by class, so that finding every
// component of one class costs the number of those components rather than a
// walk over the whole tree with a type test per component.
//
// Every component is listed under its exact class from the moment it is
// added to an object of the scene until its memory goes (or it moves to
// another scene with its kept root). A query for T keeps the lists whose
// class is T or derives from it, decided once per class with one type test on
// a member. The enumeration order (depth-first from the roots, an object's
// components in order) is a number stamped on each component by one walk
// after the tree changed shape, so a query keeps the order of a tree walk:
// what it finds is exactly what the walk would find, in the same order.
//
// Whether a component is listed never depends on its enabled state or its
// object's activity: those are read at query time.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/Component.h"

namespace Platform {

class Scene;
class SceneObject;

class ComponentIndex {
public:
    explicit ComponentIndex(Scene& scene);
    ~ComponentIndex();
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    // Lists `component` (its owner set) under its class; a listed one moves.
    void Add(Component& component);
    // Takes it off its list, if it is on one.
    static void Remove(Component& component);
    // The tree changed shape (an object or component joined, left or moved):
    // the order is stamped again before the next query.
    void MarkOrderDirty() { orderDirty = true; }
    // Stamps the enumeration order now if the tree changed shape since it
    // was last stamped: every component in the tree then holds its place in
    // a walk of the tree (Component::orderSequence).
    void EnsureOrder() { StampOrder(); }

    // The components of class T (or derived from it) in the scene's tree, not
    // destroyed, on active objects unless `includeInactive`, in enumeration
    // order; `out` is cleared first and keeps its capacity.
    template <class T>
    void Collect(std::vector<T*>& out, bool includeInactive) {
        out.clear();
        Gather(QueryFor(QueryId<T>(), &Matches<T>), includeInactive);
        for (Component* c : found) out.push_back(Cast<T>(c));
    }
    // The first of them in enumeration order, or none.
    template <class T>
    T* First(bool includeInactive) {
        Component* c = GatherFirst(QueryFor(QueryId<T>(), &Matches<T>), includeInactive);
        return c ? Cast<T>(c) : nullptr;
    }

    // How many components are listed (for tests of the bookkeeping).
    std::size_t ListedCount() const;

private:
    struct Bucket {
        std::vector<Component*> members;
    };
    using MatchFn = bool (*)(const Component&);
    // The lists a query class takes, and those not yet decided (empty when
    // first seen: the test needs a member).
    struct Query {
        MatchFn matches = nullptr;
        std::vector<Bucket*> matching;
        std::vector<Bucket*> undecided;
        std::size_t seenBuckets = 0;
    };

    template <class T>
    static bool Matches(const Component& c) {
        if constexpr (std::is_base_of_v<T, Component>)
            return true;  // every component is one
        else
            return dynamic_cast<const T*>(&c) != nullptr;
    }
    template <class T>
    static T* Cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    // A small number per query class, taken on first use. A class that gets
    // two (one per shared library) just keeps two equal queries.
    template <class T>
    static std::size_t QueryId() {
        static const std::size_t id = NextQueryId();
        return id;
    }
    static std::size_t NextQueryId();

    Query& QueryFor(std::size_t id, MatchFn matches);
    void Decide(Query& query);
    void StampOrder();
    bool Counts(const Component& c, bool includeInactive) const;
    void Gather(Query& query, bool includeInactive);
    Component* GatherFirst(Query& query, bool includeInactive);

    Scene& scene;
    std::unordered_map<std::type_index, Bucket> buckets;  // nodes stay put
    std::vector<Bucket*> bucketOrder;                     // in order of creation
    std::vector<Query> queries;                           // by QueryId
    std::vector<Component*> found;
    std::vector<const SceneObject*> stack;
    std::uint32_t generation = 0;
    bool orderDirty = true;
};

}  // namespace Platform
