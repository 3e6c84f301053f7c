#include "platform/scene/SceneObject.h"

#include "platform/scene/Scene.h"

namespace Platform {

SceneObject::SceneObject(Scene& owner, std::string objectName)
    : scene(&owner), name(std::move(objectName)), transform(*this) {}

SceneObject::~SceneObject() {
    // Components go before children, and both before the transform.
    components.clear();
    children.clear();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    if (!destroyed) scene->OnActiveChanged(*this);
}

void SceneObject::SetLayer(int newLayer) {
    if (layer == newLayer) return;
    layer = newLayer;
    for (auto& c : components)
        if (!c->destroyed) c->OnLayerChanged();
}

std::string SceneObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, std::uint32_t hookMask,
                                     int executionOrder, bool activate) {
    Component& c = *component;
    c.owner = this;
    c.hookMask = hookMask;
    c.executionOrder = executionOrder;
    // Joining the end of the object's list moves nothing already on the
    // scene's hook lists; enabled, it is put in its place there.
    components.push_back(std::move(component));
    if (destroyed) {
        // Added while the object is being destroyed: it goes with the object
        // without ever running (no hook, no routine to outlive it).
        c.destroyed = true;
        c.MarkDestroyed();
        return c;
    }
    scene->Index().Add(c);
    if (activate && activeInHierarchy) scene->OnComponentEnabledChanged(c);
    return c;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const SceneObject* next = nullptr;
        for (auto& child : current->children)
            if (!child->destroyed && child->name == part) {
                next = child.get();
                break;
            }
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

}  // namespace Platform
