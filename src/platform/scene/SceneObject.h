#pragma once
// A node of the scene: a name, an active flag, a physics layer (0-31), a
// transform and components. Nothing else lives here; physics, navigation and
// rendering keep their state in their own services.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace Platform {

class Scene;

class SceneObject final : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string newName) { name = std::move(newName); }

    // Its own flag, and whether it and every ancestor are active.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return layer; }
    void SetLayer(int newLayer);

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }
    Scene& GetScene() const { return *scene; }
    SceneObject* Parent() const { return parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children; }
    // "Root/Body/Hand": names from the root down, for messages.
    std::string Path() const;

    // Adds a component of class T; on an active object it is created and
    // enabled at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds a component made elsewhere (the asset loader); `activate` false
    // leaves OnCreate/OnEnable to a later activation pass.
    Component& AddComponent(std::unique_ptr<Component> component, std::uint32_t hookMask,
                            int executionOrder, bool activate = true);

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        return found;
    }
    // This object first, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // A descendant by path of names; nullptr if none.
    SceneObject* Find(std::string_view path) const;

    bool IsDestroyed() const { return destroyed; }
    // Whether the scene list hands it to the next scene (Scene::DontDestroyOnLoad).
    bool KeptAcrossLoads() const { return keptAcrossLoads; }

private:
    friend class Scene;
    friend class Transform;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (auto& child : children) child->CollectInChildren(found, includeInactive);
    }

    Scene* scene;
    std::string name;
    Transform transform;
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false;  // set when the object joins the scene
    bool isRoot = false;             // attached to the scene without a parent
    bool keptAcrossLoads = false;    // Scene::DontDestroyOnLoad
    bool destroyed = false;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent: T must derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AddComponent(std::move(component), HookMaskOf<T>(), ExecutionOrderOf<T>());
    return ref;
}

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}

namespace detail {
template <class T>
T* FromSceneObject(SceneObject* object) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &object->GetTransform();
    } else if constexpr (std::is_base_of_v<Component, T> || std::is_polymorphic_v<T>) {
        return object->GetComponent<T>();
    } else {
        return nullptr;
    }
}
template <class T>
Object* AsObject(T* target) {
    if constexpr (std::is_same_v<T, Transform>) {
        return target ? &target->GetSceneObject() : nullptr;
    } else if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<Object*>(target);
    } else {
        return dynamic_cast<Object*>(target);
    }
}
}  // namespace detail

}  // namespace Platform
