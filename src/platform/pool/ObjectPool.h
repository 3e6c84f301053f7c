#pragma once
// Reuses scene objects built from templates instead of destroying and
// rebuilding them (balls are lent out and taken back hundreds of times a
// match).
//
//     auto& pool = scene.GetService<ObjectPool>();
//     SceneObject& ball = pool.Spawn(*ballTemplate, spot, glm::quat(1, 0, 0, 0));
//     ...
//     pool.Despawn(ball);
//
// A despawned object is deactivated and moved to the scene's roots; the next
// Spawn of the same template activates it again at the asked pose. Its
// components keep their state: OnCreate runs once per object (when it is
// first built), OnDisable on every despawn and OnEnable on every spawn, so a
// component resets what it must in OnEnable.
//
// Effects that end by themselves (a ParticleEffect with destroyOnFinish)
// come back to the pool that lent them out instead of being destroyed, so
// a burst spawned from the pool costs nothing once the pool holds enough.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneService.h"

namespace Platform {

class Scene;
class SceneObject;
class Template;

// A component that makes ready, when the pool builds its object ahead of
// play, what its first wake would otherwise allocate mid-play (a list's
// room, a subscription to its own object's events). Prewarm calls it on
// every component of each object it builds, before the object ever wakes;
// it must not change what the object does when it wakes.
class Prewarmable {
public:
    virtual void OnPrewarm() = 0;

protected:
    ~Prewarmable() = default;
};

class ObjectPool : public SceneService {
public:
    explicit ObjectPool(Scene& scene) : scene(scene) {
        // Made with the level, so that a battle's releases allocate nothing.
        released.reserve(ReservedReleases);
        releasing.reserve(ReservedReleases);
    }

    // Where a reused object stands among the scene's roots.
    enum class Place {
        Kept,  // where it was despawned
        // Last, where a fresh instance goes: whatever runs in scene order
        // (hooks, searches, effects painting in turn) reaches it as if it
        // were new.
        Last,
    };

    // An object of `source` at the world pose, with no parent, active: a
    // despawned one if the pool holds any, else a fresh instance.
    SceneObject& Spawn(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                       Place place = Place::Kept);
    // Deactivates the object and keeps it for reuse. Despawning it again, or
    // despawning a destroyed object, does nothing. An object the pool did not
    // spawn is deactivated and a warning logged, but it is not reused (its
    // template is unknown).
    void Despawn(SceneObject& object);

    // Builds objects of `source`, inactive, until `count` wait in the pool,
    // so that spawns during play cost nothing. They wake on their first
    // spawn exactly as a fresh instance would (OnCreate then, last of the
    // roots); despawned objects are reused before them. Components that
    // are Prewarmable are told so as each object is built.
    void Prewarm(const Template& source, std::size_t count);

    // Ends an object that is done as a destroy would, at the end of the
    // frame (until then it plays on): its tweens end silently and, if the
    // pool lent it out, it is despawned; anything else is destroyed.
    void Release(SceneObject& object);
    void OnEndOfFrame() override;

    // Despawned objects of `source` waiting for reuse.
    std::size_t CountInactive(const Template& source) const;
    // Whether the pool spawned this object and it is out (not despawned).
    bool IsSpawned(const SceneObject& object) const;

private:
    struct Record {
        Ref<SceneObject> object;
        const Template* source = nullptr;
        bool pooled = false;
        // Built by Prewarm and never lent out yet.
        bool unused = false;
    };
    Record* Find(const SceneObject& object);
    const Record* Find(const SceneObject& object) const;
    void ForgetDestroyed();

    Scene& scene;
    std::unordered_map<const SceneObject*, Record> records;
    std::unordered_map<const Template*, std::vector<Ref<SceneObject>>> inactive;
    std::size_t spawnsSincePrune = 0;
    // Released this frame, despawned at its end; `releasing` is the kept
    // list they are swapped into while that runs.
    std::vector<Ref<SceneObject>> released, releasing;
    static constexpr std::size_t ReservedReleases = 64;
};

}  // namespace Platform
