#pragma once
// A scene: the tree of scene objects, the frame loop that calls their hooks,
// the routines, the deferred-work queue and the per-scene services.
//
// One frame, in order:
//   1. pending OnStart calls
//   2. fixed steps (0.02 s each, as many as the accumulated time asks for, at
//      most MaxFixedStepsPerFrame): FixedUpdate, then each service's fixed
//      step (the physics step and its trigger and collision events)
//   3. Update
//   4. routines waiting on time, the next frame, a condition or a child
//   5. navigation agents step
//   6. the deferred-work queue drains (work queued while draining waits for
//      the next frame)
//   7. tweens advance
//   8. LateUpdate, then the services' late step (the camera brains)
//   9. render (the window host's callback)
//  10. routines waiting for the end of the frame, then the services' end of
//      frame (objects released to the pool go back to it)
//  11. pending destroys; the scene list then performs a pending load
//
// Structure never changes under a walk: Destroy is deferred to the end of the
// frame; DestroyNow detaches at once and kills references, but the memory
// goes only at the end of the frame.
//
// Listeners of signals and events added with a plain callable while the
// scene runs a hook belong to the scene and are dropped with it
// (ListenerScope.h).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/ComponentIndex.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/SceneService.h"
#include "platform/scene/Time.h"

namespace Platform {

class Template;

class Scene {
public:
    static constexpr int MaxFixedStepsPerFrame = 5;

    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }

    // --- Objects ---
    // A new empty object, active, under `parent` (nullptr: a root).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Fresh objects from a template: at its authored pose, or at a world pose.
    SceneObject& Instantiate(const Template& source, Transform* parent = nullptr);
    SceneObject& Instantiate(const Template& source, const glm::vec3& position,
                             const glm::quat& rotation, Transform* parent = nullptr);
    // Deferred to the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // At once: disabled, destroyed, references none; memory freed at the end
    // of the frame.
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);

    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots; }
    // A root by name, or a path from the roots ("Canvas/Lobby/Play").
    SceneObject* Find(std::string_view path) const;

    // Components of class T (or derived from it), on active objects unless
    // `includeInactive`, in enumeration order (depth-first from the roots,
    // an object's components in order). Served by the scene's index of
    // components by class: the cost is that of the components found, not of
    // the scene.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        return componentIndex.First<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> found;
        componentIndex.Collect(found, includeInactive);
        return found;
    }
    // The same into a list the caller keeps (cleared first), so that a
    // search every frame allocates nothing once the list has grown.
    template <class T>
    void FindAll(std::vector<T*>& found, bool includeInactive = false) const {
        componentIndex.Collect(found, includeInactive);
    }

    // --- Frame ---
    void Frame(float deltaTime, const std::function<void()>& render = {});
    const Time& GetTime() const { return time; }
    RoutineScheduler& Routines() { return routines; }
    // Runs `work` on the main thread at step 6 of a later frame (this frame's
    // if queued before the drain).
    void Defer(std::function<void()> work) { deferred.push_back(std::move(work)); }

    void NotifyApplicationPause(bool paused);
    void NotifyApplicationQuit();

    // --- Scene list ---
    // Asks for the scene at `index` of the scene list to replace this one at
    // the end of the frame.
    void LoadScene(int index) { pendingLoad = index; }
    int PendingLoad() const { return pendingLoad; }

    // Keeps `object` across scene loads: it becomes a root (if it was not)
    // and the scene list hands it, whole, to the scene that replaces this
    // one. Its components see OnDisable before the load and OnEnable after
    // it (so they leave this scene's services and join the next one's); they
    // are not created or started again, and their routines end. Listeners
    // bound to its components stay; plain callables it added belong to
    // this scene and end with it.
    void DontDestroyOnLoad(SceneObject& object);
    // The roots kept across loads, in order.
    std::vector<SceneObject*> KeptRoots() const;
    // Moves the kept root `root` and everything beneath it into `target`, as
    // a load does (see DontDestroyOnLoad).
    void MoveRootTo(SceneObject& root, Scene& target);

    // --- Services ---
    template <class T>
    T& GetService() {
        auto it = serviceIndex.find(typeid(T));
        if (it != serviceIndex.end()) return static_cast<T&>(*services[it->second]);
        auto service = std::make_unique<T>(*this);
        T& ref = *service;
        serviceIndex.emplace(typeid(T), services.size());
        services.push_back(std::move(service));
        return ref;
    }
    template <class T>
    T* TryGetService() const {
        auto it = serviceIndex.find(typeid(T));
        return it == serviceIndex.end() ? nullptr : static_cast<T*>(services[it->second].get());
    }

    // --- Used by SceneObject, Component and the asset loader ---
    void Attach(std::unique_ptr<SceneObject> object, SceneObject* parent, int index = -1);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    // Tells the components of `parent` that hear it that its children changed.
    void NotifyChildrenChanged(SceneObject* parent);
    // Room for `count` children under `parent`, so that attaching them later
    // (a ball put in a hand mid-battle) allocates nothing.
    void ReserveChildren(SceneObject& parent, std::size_t count);
    // Room for destroying subtrees of up to `objects` objects and
    // `components` components, and for that many destroys waiting for the
    // end of a frame, made at a level's load so that the first destroys
    // mid-battle allocate nothing.
    void ReserveDestroyRoom(std::size_t objects, std::size_t components);
    // Room in the per-frame hook lists for every component the scene holds
    // now, active or not (a level's pooled objects included), made at a
    // level's load so that a frame with more of them awake than ever before
    // does not grow the lists.
    void ReserveHookRoom();
    // Brings a newly attached subtree to life: OnCreate for every active
    // component, then OnEnable, each pass by execution order.
    void Activate(SceneObject& root);
    void ActivateAll(const std::vector<SceneObject*>& newRoots);
    void OnActiveChanged(SceneObject& object);
    void OnComponentEnabledChanged(Component& component);
    void MarkStructureDirty() { structureDirty = true; }
    ComponentIndex& Index() { return componentIndex; }
    bool IsShuttingDown() const { return shuttingDown; }
    // The scope of the listeners added while this scene runs its hooks
    // (ListenerScope.h); it ends when the scene is destroyed.
    const std::shared_ptr<LifeToken>& ListenerScopeToken() const { return listenerScope; }

private:
    void RunPendingStarts();
    void RunHook(std::uint32_t hook);
    void RebuildHookLists();
    // Keep the hook lists as a rebuild would make them, in place.
    void AddToHookLists(Component& component);
    void RemoveFromHookLists(Component& component);
    // Whether a component of the subtree under `root` is on the hook lists.
    bool HoldsListedComponent(const SceneObject& root);
    void Refresh(SceneObject& object, bool parentActive, std::vector<Component*>& toCreate,
                 std::vector<Component*>& toEnable, std::vector<Component*>& toDisable);
    void ApplyTransitions(std::vector<Component*>& toCreate, std::vector<Component*>& toEnable,
                          std::vector<Component*>& toDisable);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void DestroySubtree(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void ProcessPendingDestroys();
    void DrainDeferred();

    // Lists a walk fills while it may run hooks, and so start another walk of
    // the same kind before it ends: one set per depth of nesting, kept
    // across frames so that activating, pooling and destroying objects
    // allocate nothing once they have grown.
    struct TransitionLists {
        std::vector<Component*> toCreate, toEnable, toDisable;
    };
    struct SubtreeLists {
        std::vector<SceneObject*> objects, stack;
        std::vector<Component*> comps, enabled;
    };
    template <class Lists>
    struct ListsStack {
        std::vector<std::unique_ptr<Lists>> sets;
        std::size_t depth = 0;
    };

    std::string name;
    std::shared_ptr<LifeToken> listenerScope = std::make_shared<LifeToken>();
    // Before everything that holds components: it outlives them all.
    mutable ComponentIndex componentIndex{*this};
    std::vector<std::unique_ptr<SceneObject>> roots;
    Time time;
    std::int64_t fixedAccumulatorMicros = 0;
    RoutineScheduler routines;
    std::vector<std::function<void()>> deferred;
    std::vector<std::function<void()>> draining;

    std::vector<Component*> updateList, lateUpdateList, fixedUpdateList, iterating;
    std::vector<SceneObject*> hookWalk;
    std::vector<Component*> pendingStarts;
    std::vector<Component*> startBatch;
    ListsStack<TransitionLists> transitionLists;
    ListsStack<SubtreeLists> subtreeLists;
    bool structureDirty = true;

    std::vector<Ref<SceneObject>> pendingObjectDestroys;
    std::vector<Ref<Component>> pendingComponentDestroys;
    std::vector<Ref<SceneObject>> destroyingObjects;
    std::vector<Ref<Component>> destroyingComponents;
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;

    std::vector<std::unique_ptr<SceneService>> services;
    std::unordered_map<std::type_index, std::size_t> serviceIndex;
    int pendingLoad = -1;
    bool shuttingDown = false;
};

}  // namespace Platform
