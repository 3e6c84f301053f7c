/*
 * Keeps one list per exact class and answers a query in two steps: it picks the lists whose class
 * matches, then filters their members and orders them by a stamped sequence number. Adding and
 * removing touch only the lists, while the tree walk that stamps the numbers waits until a query
 * finds the order dirty. Each component stores its list and slot, so the two sides must change
 * together.
 */
#include "platform/scene/ComponentIndex.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

ComponentIndex::ComponentIndex(Scene& owner) : scene(owner) {}

ComponentIndex::~ComponentIndex() {
    // Whatever is still listed (a tree built for the scene and never
    // attached) must not reach back into an index that is gone.
    for (auto& [type, bucket] : buckets)
        for (Component* c : bucket.members) {
            c->index = nullptr;
            c->indexBucket = nullptr;
        }
}

std::size_t ComponentIndex::NextQueryId() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void ComponentIndex::Add(Component& c) {
    if (c.index == this) return;
    if (c.index) Remove(c);
    // Taken by dynamic class, so the component must be fully constructed by now.
    auto [it, created] = buckets.try_emplace(std::type_index(typeid(c)));
    Bucket& bucket = it->second;
    if (created) bucketOrder.push_back(&bucket);
    c.index = this;
    c.indexBucket = &bucket;
    c.indexSlot = static_cast<std::uint32_t>(bucket.members.size());
    bucket.members.push_back(&c);
    orderDirty = true;
}

void ComponentIndex::Remove(Component& c) {
    if (!c.index) return;
    // The stored list is used, not typeid: when ~Component calls this, the derived part is gone
    // and typeid would name Component.
    auto& members = static_cast<Bucket*>(c.indexBucket)->members;
    Component* last = members.back();
    // The last member fills the gap: removing A from [A, B, C] leaves [C, B] with C in slot 0.
    // List order is free to change because queries go by sequence number.
    members[c.indexSlot] = last;
    last->indexSlot = c.indexSlot;
    members.pop_back();
    c.index = nullptr;
    c.indexBucket = nullptr;
    c.orderGeneration = 0;
}

std::size_t ComponentIndex::ListedCount() const {
    std::size_t count = 0;
    for (const auto& [type, bucket] : buckets) count += bucket.members.size();
    return count;
}

ComponentIndex::Query& ComponentIndex::QueryFor(std::size_t id, MatchFn matches) {
    // Growing the vector moves the queries, so a returned reference holds only until the next
    // call.
    if (id >= queries.size()) queries.resize(id + 1);
    Query& query = queries[id];
    query.matches = matches;
    Decide(query);
    return query;
}

void ComponentIndex::Decide(Query& query) {
    for (; query.seenBuckets < bucketOrder.size(); ++query.seenBuckets)
        query.undecided.push_back(bucketOrder[query.seenBuckets]);
    // One member tells for its whole list: they are all of one class.
    std::erase_if(query.undecided, [&](Bucket* bucket) {
        // An empty list stays undecided and is tried again on the next query.
        if (bucket->members.empty()) return false;
        if (query.matches(*bucket->members.front())) query.matching.push_back(bucket);
        return true;
    });
}

void ComponentIndex::StampOrder() {
    if (!orderDirty) return;
    orderDirty = false;
    // Generation 0 is what an unstamped component holds.
    if (++generation == 0) ++generation;
    std::uint32_t sequence = 0;
    // Depth-first, children in order; the stack keeps its capacity.
    stack.clear();
    const auto& roots = scene.Roots();
    // Pushed in reverse so that the first root is popped first; its children then land above the
    // remaining roots and are visited before them.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* object = stack.back();
        stack.pop_back();
        for (const auto& c : object->Components()) {
            c->orderGeneration = generation;
            c->orderSequence = sequence++;
        }
        const auto& children = object->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
    }
}

bool ComponentIndex::Counts(const Component& c, bool includeInactive) const {
    // A listed component outside the tree missed the latest walk, so its stamp is not current and
    // it is skipped.
    return !c.destroyed && c.orderGeneration == generation &&
           (includeInactive || c.owner->ActiveInHierarchy());
}

void ComponentIndex::Gather(Query& query, bool includeInactive) {
    StampOrder();
    found.clear();
    for (Bucket* bucket : query.matching)
        for (Component* c : bucket->members)
            if (Counts(*c, includeInactive)) found.push_back(c);
    // Sequence numbers are unique within one generation, so an unstable sort still gives one
    // definite order.
    std::sort(found.begin(), found.end(), [](const Component* a, const Component* b) {
        return a->orderSequence < b->orderSequence;
    });
}

Component* ComponentIndex::GatherFirst(Query& query, bool includeInactive) {
    StampOrder();
    Component* first = nullptr;
    for (Bucket* bucket : query.matching)
        for (Component* c : bucket->members)
            if (Counts(*c, includeInactive) && (!first || c->orderSequence < first->orderSequence))
                first = c;
    return first;
}

}  // namespace Platform
