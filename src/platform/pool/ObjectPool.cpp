/*
 * Lends out scene objects built from templates and takes them back for reuse. Each object the pool
 * builds gets a record keyed by its address, and the despawned ones wait in a list per template
 * that Spawn takes from the back. A record's pooled flag decides whether its object is out or
 * waiting, so it is set or cleared before the object is deactivated or woken. Release only queues
 * a lent object; OnEndOfFrame turns the queue into despawns.
 */
#include "platform/pool/ObjectPool.h"

#include <algorithm>

#include "platform/assets/Template.h"
#include "platform/assets/TemplateBuilder.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace Platform {
namespace {
// How many spawns pass between sweeps of records of destroyed objects.
constexpr std::size_t PruneInterval = 256;
}  // namespace

SceneObject& ObjectPool::Spawn(const Template& source, const glm::vec3& position,
                               const glm::quat& rotation, Place place) {
    // The 256th spawn since the last sweep triggers the next one, before any waiting object is
    // looked at.
    if (++spawnsSincePrune >= PruneInterval) ForgetDestroyed();
    auto& waiting = inactive[&source];
    while (!waiting.empty()) {
        Ref<SceneObject> candidate = waiting.back();
        waiting.pop_back();
        SceneObject* object = candidate.Get();
        // Entries of objects destroyed while they waited are dropped here as they are met, and the
        // search goes on to the next one.
        if (!object || object->IsDestroyed()) continue;
        Record* record = Find(*object);
        if (!record || !record->pooled) continue;
        record->pooled = false;
        if (place == Place::Last || record->unused) object->GetTransform().SetSiblingIndex(-1);
        record->unused = false;
        // Posed before it wakes, so OnEnable already sees where it stands.
        object->GetTransform().SetPositionAndRotation(position, rotation);
        object->SetActive(true);
        return *object;
    }
    SceneObject& fresh = scene.Instantiate(source, position, rotation, nullptr);
    // Assigned rather than inserted, so a leftover record of a destroyed object at the same
    // address is overwritten.
    records[&fresh] = Record{Ref<SceneObject>(&fresh), &source, false};
    return fresh;
}

void ObjectPool::Despawn(SceneObject& object) {
    if (!object.IsAlive() || object.IsDestroyed()) return;
    Record* record = Find(object);
    if (!record) {
        Log::Warning("pool",
                     "[{}] Despawn: this object was not spawned by the pool; it is deactivated but "
                     "not reused",
                     object.Path());
        object.SetActive(false);
        return;
    }
    if (record->pooled) return;
    // Marked before SetActive, so that a Despawn of the same object from its own OnDisable returns
    // at the check above.
    record->pooled = true;
    object.SetActive(false);
    object.GetTransform().SetParent(nullptr, true);
    // Joins the list only once it is inactive, so a Spawn made from its OnDisable cannot pick the
    // object that is still shutting down.
    inactive[record->source].push_back(record->object);
}

namespace {

void PrewarmComponents(SceneObject& object) {
    for (const auto& component : object.Components())
        if (auto* prewarmable = dynamic_cast<Prewarmable*>(component.get()))
            prewarmable->OnPrewarm();
    // Depth first: an object's own components are told before those of its children.
    for (const auto& child : object.Children()) PrewarmComponents(*child);
}

}  // namespace

void ObjectPool::Prewarm(const Template& source, std::size_t count) {
    // Only the shortfall is built: with 3 waiting and a count of 8, the loop makes 5.
    std::size_t waiting = CountInactive(source);
    if (waiting >= count) return;
    std::vector<Ref<SceneObject>> built;
    built.reserve(count - waiting);
    for (std::size_t i = waiting; i < count; ++i) {
        std::unique_ptr<SceneObject> root = TemplateBuilder::Build(source, scene);
        SceneObject& object = *root;
        PrewarmComponents(object);
        // Inactive before it joins: nothing of it wakes until it is spawned.
        object.SetActive(false);
        scene.Attach(std::move(root), nullptr);
        records[&object] = Record{Ref<SceneObject>(&object), &source, true, true};
        built.emplace_back(&object);
    }
    // Beneath the despawned ones: a spawn takes those first, as it did before
    // the pool was warmed.
    auto& list = inactive[&source];
    // Spawn takes from the back, so with despawned d1, d2 and built p1, p2 the list is p1, p2, d1,
    // d2 and is used up from d2 down to p1.
    list.insert(list.begin(), built.begin(), built.end());
}

void ObjectPool::Release(SceneObject& object) {
    if (!IsSpawned(object)) {
        scene.Destroy(object);
        return;
    }
    // Releasing an object twice in a frame keeps one entry.
    if (std::find(released.begin(), released.end(), &object) == released.end())
        released.emplace_back(&object);
}

void ObjectPool::OnEndOfFrame() {
    // Despawning runs OnDisable, which may release more: those wait for the
    // next frame's end.
    releasing.swap(released);
    for (auto& ref : releasing) {
        SceneObject* object = ref.Get();
        // The object may have been destroyed or despawned between its Release and now; such
        // entries are skipped.
        if (!object || !IsSpawned(*object)) continue;
        Tween::KillAll(object->GetTransform());
        Despawn(*object);
    }
    releasing.clear();
}

std::size_t ObjectPool::CountInactive(const Template& source) const {
    auto it = inactive.find(&source);
    if (it == inactive.end()) return 0;
    std::size_t count = 0;
    // Destroyed objects can stay listed until a spawn or a sweep drops them, so the list's size
    // alone could be too high.
    for (auto& ref : it->second)
        if (ref && !ref->IsDestroyed()) ++count;
    return count;
}

bool ObjectPool::IsSpawned(const SceneObject& object) const {
    const Record* record = Find(object);
    return record && !record->pooled;
}

ObjectPool::Record* ObjectPool::Find(const SceneObject& object) {
    auto it = records.find(&object);
    // A record of a destroyed object may share the address of a new one.
    if (it == records.end() || it->second.object.Get() != &object) return nullptr;
    return &it->second;
}

const ObjectPool::Record* ObjectPool::Find(const SceneObject& object) const {
    return const_cast<ObjectPool*>(this)->Find(object);
}

void ObjectPool::ForgetDestroyed() {
    spawnsSincePrune = 0;
    std::erase_if(records, [](const auto& entry) { return !entry.second.object; });
    for (auto& [source, list] : inactive) std::erase_if(list, [](const auto& ref) { return !ref; });
}

}  // namespace Platform
