#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/assets/TemplateBuilder.h"
#include "platform/core/Log.h"
#include "platform/services/ListenerScope.h"

namespace Platform {
namespace {

// The hooks the scene keeps a list of components for.
constexpr std::uint32_t FrameHooks = HookUpdate | HookLateUpdate | HookFixedUpdate;

std::int64_t ToMicros(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

// Stable by execution order. std::stable_sort takes a heap buffer on every
// call; a scene has only a few distinct orders, so their runs are gathered
// one after the other through a kept buffer instead.
void SortByOrder(std::vector<Component*>& list) {
    auto byOrder = [](const Component* a, const Component* b) { return a->Order() < b->Order(); };
    if (list.size() < 2 || std::is_sorted(list.begin(), list.end(), byOrder)) return;
    constexpr std::size_t MaxRuns = 32;
    thread_local std::vector<int> orders;
    thread_local std::vector<Component*> sorted;
    orders.clear();
    for (const Component* c : list) {
        if (std::find(orders.begin(), orders.end(), c->Order()) != orders.end()) continue;
        if (orders.size() == MaxRuns) {
            std::stable_sort(list.begin(), list.end(), byOrder);
            return;
        }
        orders.push_back(c->Order());
    }
    std::sort(orders.begin(), orders.end());
    sorted.clear();
    for (int order : orders)
        for (Component* c : list)
            if (c->Order() == order) sorted.push_back(c);
    list.assign(sorted.begin(), sorted.end());
}

// One set of a Scene::ListsStack for the current depth, cleared, given back
// when the walk ends (hooks that throw included).
template <class Lists>
class Borrowed {
public:
    template <class Stack>
    explicit Borrowed(Stack& stack) : depth(stack.depth) {
        if (stack.sets.size() == depth) stack.sets.push_back(std::make_unique<Lists>());
        lists = stack.sets[depth].get();
        ++depth;
    }
    ~Borrowed() { --depth; }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    Lists& operator*() const { return *lists; }
    Lists* operator->() const { return lists; }

private:
    std::size_t& depth;
    Lists* lists = nullptr;
};

}  // namespace

Scene::Scene(std::string sceneName) : name(std::move(sceneName)) {
    ListenerScope::Begin(listenerScope);
}

Scene::~Scene() {
    shuttingDown = true;
    // Listeners added by this scene's objects end with it; a listener added
    // during the teardown below belongs to it as well.
    struct EndScope {
        std::shared_ptr<LifeToken> scope;
        ~EndScope() { ListenerScope::End(scope); }
    } endScope{listenerScope};
    ListenerScope::Use scope(listenerScope);
    // Objects first (their OnDisable and OnDestroy may still use services),
    // then the routines' frames, then the services in reverse order.
    while (!roots.empty()) {
        SceneObject& root = *roots.back();
        if (root.destroyed)
            graveyard.push_back(Detach(root));
        else
            DestroyNow(root);
    }
    pendingStarts.clear();
    updateList.clear();
    lateUpdateList.clear();
    fixedUpdateList.clear();
    graveyard.clear();
    componentGraveyard.clear();
    routines.Clear();
    // A service that asks for another one while it goes finds none, instead
    // of one that is already gone.
    serviceIndex.clear();
    while (!services.empty()) services.pop_back();
}

// --- Objects ---------------------------------------------------------------

SceneObject& Scene::CreateObject(std::string objectName, Transform* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(objectName));
    SceneObject& ref = *object;
    Attach(std::move(object), parent ? &parent->GetSceneObject() : nullptr);
    Activate(ref);
    return ref;
}

SceneObject& Scene::Instantiate(const Template& source, Transform* parent) {
    // The template's authored pose becomes the local pose under `parent`.
    std::unique_ptr<SceneObject> root = TemplateBuilder::Build(source, *this);
    SceneObject& ref = *root;
    Attach(std::move(root), parent ? &parent->GetSceneObject() : nullptr);
    Activate(ref);
    return ref;
}

SceneObject& Scene::Instantiate(const Template& source, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
    std::unique_ptr<SceneObject> root = TemplateBuilder::Build(source, *this);
    SceneObject& ref = *root;
    Attach(std::move(root), parent ? &parent->GetSceneObject() : nullptr);
    ref.GetTransform().SetPositionAndRotation(position, rotation);
    Activate(ref);
    return ref;
}

void Scene::Destroy(SceneObject& object) {
    if (!object.destroyed) pendingObjectDestroys.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (!component.destroyed) pendingComponentDestroys.emplace_back(&component);
}

void Scene::DestroyNow(SceneObject& object) {
    if (object.destroyed) return;
    ListenerScope::Use scope(listenerScope);
    DestroySubtree(object);
    graveyard.push_back(Detach(object));
}

void Scene::DestroyNow(Component& component) {
    if (component.destroyed) return;
    ListenerScope::Use scope(listenerScope);
    DestroyComponentNow(component);
    auto& list = component.owner->components;
    auto it =
        std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        componentGraveyard.push_back(std::move(*it));
        list.erase(it);
    }
}

void Scene::DestroySubtree(SceneObject& root) {
    // Collect the subtree first: OnDisable and OnDestroy may change it.
    Borrowed<SubtreeLists> lists(subtreeLists);
    auto& objects = lists->objects;
    auto& comps = lists->comps;
    auto& stack = lists->stack;
    auto& enabled = lists->enabled;
    objects.clear();
    comps.clear();
    enabled.clear();
    stack.assign(1, &root);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed) continue;
        o->destroyed = true;
        objects.push_back(o);
        for (auto& c : o->components)
            if (!c->destroyed) comps.push_back(c.get());
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it)
            stack.push_back(it->get());
    }
    for (Component* c : comps)
        if (c->enabledNow) enabled.push_back(c);
    SortByOrder(enabled);
    for (Component* c : enabled) DisableComponent(*c);
    for (SceneObject* o : objects) o->activeInHierarchy = false;
    for (Component* c : comps) {
        routines.StopAll(c);
        if (c->created && !c->destroyed) {
            c->destroyed = true;
            c->OnDestroy();
        }
        c->destroyed = true;
    }
    for (Component* c : comps) {
        routines.StopAll(c);  // routines started from OnDestroy end too
        c->MarkDestroyed();
    }
    for (SceneObject* o : objects) o->MarkDestroyed();
}

void Scene::DestroyComponentNow(Component& c) {
    DisableComponent(c);
    routines.StopAll(&c);
    if (c.created && !c.destroyed) {
        c.destroyed = true;
        c.OnDestroy();
    }
    c.destroyed = true;
    routines.StopAll(&c);
    c.MarkDestroyed();
}

void Scene::ProcessPendingDestroys() {
    // OnDestroy may ask for more destroys: loop until none are left.
    while (!pendingObjectDestroys.empty() || !pendingComponentDestroys.empty()) {
        // Destroys asked for by these OnDestroys go to the other (kept) lists.
        destroyingObjects.swap(pendingObjectDestroys);
        destroyingComponents.swap(pendingComponentDestroys);
        for (auto& c : destroyingComponents)
            if (Component* p = c.Get()) DestroyNow(*p);
        for (auto& o : destroyingObjects)
            if (SceneObject* p = o.Get()) DestroyNow(*p);
        destroyingComponents.clear();
        destroyingObjects.clear();
    }
    if (graveyard.empty() && componentGraveyard.empty()) return;
    // Drop raw pointers to what is about to be freed.
    std::erase_if(pendingStarts, [](Component* c) { return c->destroyed; });
    // Nothing freed here is on the hook lists: every destroyed component was
    // disabled first, which took it off them.
    graveyard.clear();
    componentGraveyard.clear();
}

void Scene::DontDestroyOnLoad(SceneObject& object) {
    if (object.destroyed) return;
    if (object.parent) object.GetTransform().SetParent(nullptr);
    object.keptAcrossLoads = true;
}

std::vector<SceneObject*> Scene::KeptRoots() const {
    std::vector<SceneObject*> kept;
    for (auto& root : roots)
        if (root->keptAcrossLoads && !root->destroyed) kept.push_back(root.get());
    return kept;
}

void Scene::MoveRootTo(SceneObject& root, Scene& target) {
    assert(root.isRoot && "Scene::MoveRootTo: only a root moves between scenes");
    if (root.destroyed || &target == this) return;
    ListenerScope::Use scope(listenerScope);
    std::vector<SceneObject*> objects;
    std::vector<Component*> comps;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        objects.push_back(o);
        for (auto& c : o->components)
            if (!c->destroyed) comps.push_back(c.get());
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it)
            stack.push_back(it->get());
    }
    // Leave this scene as a deactivation would: OnDisable (services let go),
    // routines end, no start left queued here.
    std::vector<Component*> enabled;
    for (Component* c : comps)
        if (c->enabledNow) enabled.push_back(c);
    SortByOrder(enabled);
    for (Component* c : enabled) DisableComponent(*c);
    for (Component* c : comps) {
        routines.StopAll(c);
        c->startQueued = false;
    }
    std::erase_if(pendingStarts, [&](Component* c) {
        return std::find(comps.begin(), comps.end(), c) != comps.end();
    });
    for (SceneObject* o : objects) {
        o->activeInHierarchy = false;
        o->scene = &target;
        // Its components are the target's to find from now on.
        for (auto& c : o->components)
            if (c->index) target.componentIndex.Add(*c);
    }
    std::unique_ptr<SceneObject> owned = Detach(root);
    target.Attach(std::move(owned), nullptr);
    root.keptAcrossLoads = true;
    // Join the new scene: OnEnable again, OnStart for what never started.
    target.OnActiveChanged(root);
}

SceneObject* Scene::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& root : roots) {
        if (root->destroyed || root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// --- Hierarchy and activation ---------------------------------------------

void Scene::Attach(std::unique_ptr<SceneObject> object, SceneObject* parent, int index) {
    object->parent = parent;
    object->isRoot = parent == nullptr;
    auto& siblings = parent ? parent->children : roots;
    if (index < 0 || index > static_cast<int>(siblings.size()))
        index = static_cast<int>(siblings.size());
    object->transform.MarkDirtyForce();
    // A subtree joining with components already on the hook lists (moved
    // under a new parent) changes their place in the lists' order.
    if (HoldsListedComponent(*object)) structureDirty = true;
    siblings.insert(siblings.begin() + index, std::move(object));
    componentIndex.MarkOrderDirty();
    NotifyChildrenChanged(parent);
}

void Scene::NotifyChildrenChanged(SceneObject* parent) {
    if (!parent || parent->destroyed || !parent->activeInHierarchy) return;
    // By index: a handler may add components to the object.
    for (std::size_t i = 0; i < parent->components.size(); ++i) {
        Component* c = parent->components[i].get();
        if ((c->hookMask & HookChildrenChanged) && c->enabledNow && !c->destroyed)
            c->OnTransformChildrenChanged();
    }
}

void Scene::ReserveChildren(SceneObject& parent, std::size_t count) {
    parent.children.reserve(count);
}

void Scene::ReserveDestroyRoom(std::size_t objects, std::size_t components) {
    // The waiting lists trade places with the lists being worked through.
    pendingObjectDestroys.reserve(objects);
    pendingComponentDestroys.reserve(components);
    destroyingObjects.reserve(objects);
    destroyingComponents.reserve(components);
    graveyard.reserve(objects);
    componentGraveyard.reserve(components);
    // The set an outermost DestroySubtree borrows.
    if (subtreeLists.sets.empty()) subtreeLists.sets.push_back(std::make_unique<SubtreeLists>());
    SubtreeLists& lists = *subtreeLists.sets.front();
    lists.objects.reserve(objects);
    lists.stack.reserve(objects);
    lists.comps.reserve(components);
    lists.enabled.reserve(components);
}

void Scene::ReserveHookRoom() {
    std::size_t components = 0;
    std::vector<const SceneObject*> walk;
    for (const auto& root : roots) walk.push_back(root.get());
    while (!walk.empty()) {
        const SceneObject* o = walk.back();
        walk.pop_back();
        components += o->components.size();
        for (const auto& child : o->children) walk.push_back(child.get());
    }
    updateList.reserve(components);
    lateUpdateList.reserve(components);
    fixedUpdateList.reserve(components);
    iterating.reserve(components);
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    auto& siblings = object.parent ? object.parent->children : roots;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& o) { return o.get() == &object; });
    assert(it != siblings.end() && "Scene::Detach: the object is not in this scene");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    SceneObject* parent = owned->parent;
    owned->parent = nullptr;
    owned->isRoot = false;
    owned->transform.MarkDirtyForce();
    if (HoldsListedComponent(*owned)) structureDirty = true;
    componentIndex.MarkOrderDirty();
    NotifyChildrenChanged(parent);
    return owned;
}

void Scene::Activate(SceneObject& root) {
    OnActiveChanged(root);
}

void Scene::ActivateAll(const std::vector<SceneObject*>& newRoots) {
    ListenerScope::Use scope(listenerScope);
    Borrowed<TransitionLists> lists(transitionLists);
    lists->toCreate.clear();
    lists->toEnable.clear();
    lists->toDisable.clear();
    for (SceneObject* root : newRoots) {
        if (root->destroyed) continue;
        bool parentActive = root->parent ? root->parent->activeInHierarchy : true;
        Refresh(*root, parentActive, lists->toCreate, lists->toEnable, lists->toDisable);
    }
    ApplyTransitions(lists->toCreate, lists->toEnable, lists->toDisable);
}

void Scene::OnActiveChanged(SceneObject& object) {
    if (object.destroyed) return;
    ListenerScope::Use scope(listenerScope);
    // Joining an object that is being (or was) destroyed: it goes with it and
    // never comes to life, so nothing of it outlives the parent's memory.
    for (SceneObject* p = object.parent; p; p = p->parent)
        if (p->destroyed) {
            DestroySubtree(object);
            return;
        }
    Borrowed<TransitionLists> lists(transitionLists);
    lists->toCreate.clear();
    lists->toEnable.clear();
    lists->toDisable.clear();
    // A tree still being built (not yet attached) stays inactive: its hooks
    // run when it joins the scene.
    bool parentActive = object.parent ? object.parent->activeInHierarchy : object.isRoot;
    Refresh(object, parentActive, lists->toCreate, lists->toEnable, lists->toDisable);
    ApplyTransitions(lists->toCreate, lists->toEnable, lists->toDisable);
}

void Scene::Refresh(SceneObject& object, bool parentActive, std::vector<Component*>& toCreate,
                    std::vector<Component*>& toEnable, std::vector<Component*>& toDisable) {
    bool active = object.activeSelf && parentActive && !object.destroyed;
    if (active == object.activeInHierarchy) {
        // Unchanged here means unchanged below, except for a subtree that
        // has just joined the scene under an active parent (handled by the
        // false start value of activeInHierarchy).
        return;
    }
    object.activeInHierarchy = active;
    for (auto& c : object.components) {
        if (c->destroyed) continue;
        if (active) {
            if (!c->created) toCreate.push_back(c.get());
            if (c->enabledSelf) toEnable.push_back(c.get());
        } else {
            if (c->enabledNow) toDisable.push_back(c.get());
            // Deactivating an object ends its components' routines.
            routines.StopAll(c.get());
        }
    }
    for (auto& child : object.children) Refresh(*child, active, toCreate, toEnable, toDisable);
}

void Scene::ApplyTransitions(std::vector<Component*>& toCreate, std::vector<Component*>& toEnable,
                             std::vector<Component*>& toDisable) {
    SortByOrder(toDisable);
    SortByOrder(toCreate);
    SortByOrder(toEnable);
    for (Component* c : toDisable) {
        // A hook earlier in this pass may have re-activated the object.
        if (!c->destroyed && c->enabledSelf && c->owner->activeInHierarchy) continue;
        DisableComponent(*c);
    }
    for (Component* c : toCreate) {
        if (c->created || c->destroyed || !c->owner->activeInHierarchy) continue;
        c->created = true;
        c->OnCreate();
    }
    for (Component* c : toEnable) {
        if (c->destroyed || !c->enabledSelf || !c->owner->activeInHierarchy) continue;
        EnableComponent(*c);
    }
}

void Scene::OnComponentEnabledChanged(Component& c) {
    if (c.destroyed) return;
    ListenerScope::Use scope(listenerScope);
    if (c.owner->activeInHierarchy && !c.created) {
        c.created = true;
        c.OnCreate();
    }
    if (c.owner->activeInHierarchy && c.enabledSelf)
        EnableComponent(c);
    else
        DisableComponent(c);
}

void Scene::EnableComponent(Component& c) {
    if (c.enabledNow || c.destroyed) return;
    c.enabledNow = true;
    // Only components with a per-frame hook are on the hook lists: a
    // collider or a renderer switched on or off (a ball picked up, a
    // character falling) leaves the lists as they are.
    if (c.hookMask & FrameHooks) AddToHookLists(c);
    c.OnEnable();
    if (!c.started && !c.startQueued && c.enabledNow) {
        c.startQueued = true;
        pendingStarts.push_back(&c);
    }
}

void Scene::DisableComponent(Component& c) {
    if (!c.enabledNow) return;
    c.enabledNow = false;
    if (c.hookMask & FrameHooks) RemoveFromHookLists(c);
    c.OnDisable();
}

// --- Frame -----------------------------------------------------------------

void Scene::Frame(float deltaTime, const std::function<void()>& render) {
    ListenerScope::Use scope(listenerScope);
    // Clock.
    std::int64_t frameMicros = ToMicros(deltaTime);
    time.deltaTime = deltaTime;
    time.timeMicros += frameMicros;
    time.time = static_cast<double>(time.timeMicros) / 1e6;
    ++time.frameCount;
    routines.SetClock(time.timeMicros, time.frameCount);

    // 1-2. Starts, then the fixed steps.
    RunPendingStarts();
    std::int64_t fixedMicros = ToMicros(time.fixedDeltaTime);
    fixedAccumulatorMicros += frameMicros;
    int steps = 0;
    while (fixedMicros > 0 && fixedAccumulatorMicros >= fixedMicros &&
           steps < MaxFixedStepsPerFrame) {
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        RunHook(HookFixedUpdate);
        for (std::size_t i = 0; i < services.size(); ++i)
            services[i]->OnFixedStep(time.fixedDeltaTime);
        time.inFixedStep = false;
        time.deltaTime = deltaTime;
        fixedAccumulatorMicros -= fixedMicros;
        ++steps;
        RunPendingStarts();
    }
    // A long stall drops its backlog instead of spiralling.
    if (steps == MaxFixedStepsPerFrame)
        fixedAccumulatorMicros = std::min(fixedAccumulatorMicros, fixedMicros);

    // 3. Update.
    RunPendingStarts();
    RunHook(HookUpdate);
    // 4. Routines.
    routines.ResumeAfterUpdate(time.timeMicros, time.frameCount);
    // 5. Navigation agents.
    for (std::size_t i = 0; i < services.size(); ++i) services[i]->OnAgentsStep(deltaTime);
    // 6. Deferred work.
    DrainDeferred();
    // 7. Tweens.
    for (std::size_t i = 0; i < services.size(); ++i) services[i]->OnTweensStep(deltaTime);
    // 8. LateUpdate and the late services.
    RunHook(HookLateUpdate);
    for (std::size_t i = 0; i < services.size(); ++i) services[i]->OnLateStep(deltaTime);
    // 9. Render.
    if (render) render();
    // 10. End of frame.
    routines.ResumeEndOfFrame();
    for (std::size_t i = 0; i < services.size(); ++i) services[i]->OnEndOfFrame();
    // 11. Destroys.
    ProcessPendingDestroys();
}

void Scene::RunPendingStarts() {
    while (!pendingStarts.empty()) {
        // Starts queued by these OnStarts go to the other (kept) list.
        startBatch.swap(pendingStarts);
        SortByOrder(startBatch);
        for (Component* c : startBatch) {
            c->startQueued = false;
            if (c->destroyed || c->started || !c->enabledNow) continue;
            c->started = true;
            c->OnStart();
        }
        startBatch.clear();
    }
}

void Scene::RunHook(std::uint32_t hook) {
    if (structureDirty) RebuildHookLists();
    const auto& list = hook == HookUpdate       ? updateList
                       : hook == HookLateUpdate ? lateUpdateList
                                                : fixedUpdateList;
    if (list.empty()) return;
    // Walk a copy: a hook may enable, disable or destroy-now others.
    std::vector<Component*> snapshot;
    snapshot.swap(iterating);
    snapshot.assign(list.begin(), list.end());
    for (Component* c : snapshot) {
        if (c->destroyed || !c->enabledNow || !c->started) continue;
        switch (hook) {
            case HookUpdate:
                c->Update();
                break;
            case HookLateUpdate:
                c->LateUpdate();
                break;
            default:
                c->FixedUpdate();
                break;
        }
    }
    snapshot.clear();
    iterating.swap(snapshot);
}

void Scene::RebuildHookLists() {
    updateList.clear();
    lateUpdateList.clear();
    fixedUpdateList.clear();
    // The walk's stack is kept: the lists are rebuilt whenever something is
    // enabled, disabled, added or removed, which a battle does every few frames.
    auto& stack = hookWalk;
    stack.clear();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy) continue;
        for (auto& c : o->components) {
            if (!c->enabledNow || c->destroyed) continue;
            if (c->hookMask & HookUpdate) updateList.push_back(c.get());
            if (c->hookMask & HookLateUpdate) lateUpdateList.push_back(c.get());
            if (c->hookMask & HookFixedUpdate) fixedUpdateList.push_back(c.get());
        }
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it)
            stack.push_back(it->get());
    }
    SortByOrder(updateList);
    SortByOrder(lateUpdateList);
    SortByOrder(fixedUpdateList);
    structureDirty = false;
}

// The lists hold every enabled component with the hook, not destroyed, in
// the order a rebuild gives: by execution order, then in the order of a
// walk of the tree (which the component index stamps on every component).
// A component switched on or off goes in or out at its place; only a
// subtree moved with listed components in it needs the whole walk again.
void Scene::AddToHookLists(Component& c) {
    if (structureDirty) return;
    componentIndex.EnsureOrder();
    auto before = [](const Component* a, const Component* b) {
        return a->Order() != b->Order() ? a->Order() < b->Order()
                                        : a->orderSequence < b->orderSequence;
    };
    auto insert = [&](std::vector<Component*>& list) {
        list.insert(std::lower_bound(list.begin(), list.end(), &c, before), &c);
    };
    if (c.hookMask & HookUpdate) insert(updateList);
    if (c.hookMask & HookLateUpdate) insert(lateUpdateList);
    if (c.hookMask & HookFixedUpdate) insert(fixedUpdateList);
}

void Scene::RemoveFromHookLists(Component& c) {
    if (structureDirty) return;
    auto remove = [&](std::vector<Component*>& list) {
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) list.erase(it);
    };
    if (c.hookMask & HookUpdate) remove(updateList);
    if (c.hookMask & HookLateUpdate) remove(lateUpdateList);
    if (c.hookMask & HookFixedUpdate) remove(fixedUpdateList);
}

bool Scene::HoldsListedComponent(const SceneObject& root) {
    if (structureDirty) return false;  // the lists are rebuilt anyway
    auto& stack = hookWalk;
    stack.assign(1, const_cast<SceneObject*>(&root));
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components)
            if ((c->hookMask & FrameHooks) && c->enabledNow && !c->destroyed) return true;
        for (const auto& child : o->children) stack.push_back(child.get());
    }
    return false;
}

void Scene::DrainDeferred() {
    draining.swap(deferred);
    for (std::size_t i = 0; i < draining.size(); ++i) draining[i]();
    draining.clear();
}

void Scene::NotifyApplicationPause(bool paused) {
    ListenerScope::Use scope(listenerScope);
    for (Component* c : FindAll<Component>())
        if (c->enabledNow && (c->hookMask & HookApplicationPause)) c->OnApplicationPause(paused);
}

void Scene::NotifyApplicationQuit() {
    ListenerScope::Use scope(listenerScope);
    for (Component* c : FindAll<Component>())
        if (c->enabledNow && (c->hookMask & HookApplicationQuit)) c->OnApplicationQuit();
}

}  // namespace Platform
