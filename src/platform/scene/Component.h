#pragma once
// Component: the base of everything attached to a scene object.
//
// Lifecycle, in order (each hook optional):
//   OnCreate   once, when the object is first active in the hierarchy, before
//              any OnEnable of the same batch (scene load or instantiation)
//   OnEnable   every time the component becomes enabled and active
//   OnStart    once, before the component's first Update (or FixedUpdate)
//   FixedUpdate / Update / LateUpdate   per frame, only while active and
//              enabled, and only if the class overrides the hook
//   OnDisable  every time it stops being enabled and active
//   OnDestroy  once, when it or its object is destroyed (if OnCreate ran)
// plus OnApplicationPause, OnApplicationQuit, OnTransformChildrenChanged and
// the physics contacts.
//
// A class that does not override a per-frame hook is never called for it,
// so an idle scene costs nothing. Lower ExecutionOrder runs first in every
// phase; declare it as `static constexpr int ExecutionOrder = -100;`.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace Platform {

class SceneObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class ComponentIndex;

// Which per-frame and broadcast hooks a class overrides.
enum HookBits : std::uint32_t {
    HookUpdate = 1u << 0,
    HookLateUpdate = 1u << 1,
    HookFixedUpdate = 1u << 2,
    HookApplicationPause = 1u << 3,
    HookApplicationQuit = 1u << 4,
    HookChildrenChanged = 1u << 5,
};

// A value a file gave a component that its field type cannot refuse (a mesh
// or sprite named wrong, a layer out of range): the field and what is wrong.
struct FieldProblem {
    std::string field;  // "mesh", "parts[2].mesh"
    std::string text;   // "unknown mesh \"plnae\" (box, sphere, ...)"
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    // The component's own switch; it runs only while enabled and its object
    // is active in the hierarchy.
    bool Enabled() const { return enabledSelf; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabledNow; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component: it runs at once until its
    // first wait, and ends when stopped, when the component is destroyed or
    // when its object is deactivated (disabling the component alone does not
    // stop it). On an inactive object nothing starts and an error is logged.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle hooks; public so that the scene can tell at compile time
    // which of them a class overrides.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // A child joined the object or left it (a new parent, an instance made
    // under it, a child destroyed): while active and enabled, and only if
    // the class overrides it.
    virtual void OnTransformChildrenChanged() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    // The contacts this component hears now (ContactHookBits of
    // TypeRegistry.h), given `typeHooks`, the hooks its class overrides.
    // The physics world makes no pair that nobody would hear of. A
    // component that passes contacts on only while someone listens returns
    // less, and calls PhysicsWorld::ContactHearingChanged when that changes.
    virtual std::uint32_t HeardContacts(std::uint32_t typeHooks) const { return typeHooks; }
    // The object's layer changed (colliders re-enter the physics world).
    virtual void OnLayerChanged() {}

    // The fields a file may set; see FieldVisitor.
    virtual void VisitFields(FieldVisitor& visitor) { (void)visitor; }
    // After a file set the fields: every value that names something that
    // does not exist. The loader reports them like any other field problem,
    // so a file with one fails to load and `arena check-assets` lists it.
    virtual void CheckFields(std::vector<FieldProblem>& problems) const { (void)problems; }

    std::uint32_t HookMask() const { return hookMask; }
    int Order() const { return executionOrder; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class ComponentIndex;

    SceneObject* owner = nullptr;
    // Its place in the scene's index of components by class
    // (ComponentIndex.h): the scene that lists it, the list, the slot.
    ComponentIndex* index = nullptr;
    void* indexBucket = nullptr;
    std::uint32_t indexSlot = 0;
    // Its place in the scene's enumeration order, valid while
    // orderGeneration is the index's current one.
    std::uint32_t orderGeneration = 0;
    std::uint32_t orderSequence = 0;
    std::uint32_t hookMask = 0;
    // The scene's hook-list rebuild that put it on the lists (Scene.h).
    std::uint64_t hookListGeneration = 0;
    int executionOrder = 0;
    bool enabledSelf = true;
    bool enabledNow = false;  // OnEnable ran and OnDisable has not
    bool created = false;     // OnCreate ran
    bool started = false;     // OnStart ran
    bool startQueued = false;
    bool destroyed = false;
};

// The hooks T overrides, decided at compile time: &T::Update names
// Component::Update unless T (or a base between) declares its own.
template <class T>
constexpr std::uint32_t HookMaskOf() {
    std::uint32_t mask = 0;
    if (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) mask |= HookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
        mask |= HookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        mask |= HookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Component::OnApplicationPause)>)
        mask |= HookApplicationPause;
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), decltype(&Component::OnApplicationQuit)>)
        mask |= HookApplicationQuit;
    if (!std::is_same_v<decltype(&T::OnTransformChildrenChanged),
                        decltype(&Component::OnTransformChildrenChanged)>)
        mask |= HookChildrenChanged;
    return mask;
}

template <class T>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; }) {
        return T::ExecutionOrder;
    } else {
        return 0;
    }
}

}  // namespace Platform
