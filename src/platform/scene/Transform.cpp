#include "platform/scene/Transform.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <cassert>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

const std::shared_ptr<LifeToken>& Transform::Token() const {
    return owner->Token();
}

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    // z first, then x, then y: R = Ry * Rx * Rz.
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

glm::vec3 Transform::ToEuler(const glm::quat& rotation) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
    glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (degrees[i] < 0.0f) degrees[i] += 360.0f;
        // A tiny negative angle plus 360 rounds to 360 in float.
        if (degrees[i] >= 360.0f) degrees[i] -= 360.0f;
    }
    return degrees;
}

glm::vec3 Transform::LocalEulerAngles() const {
    return ToEuler(localRotation);
}

void Transform::MarkDirty() {
    if (dirty) return;  // everything below is dirty already
    dirty = true;
    for (auto& child : owner->children) child->transform.MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    localPosition = position;
    MarkDirtyForce();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    localRotation = glm::normalize(rotation);
    MarkDirtyForce();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    localScale = scale;
    MarkDirtyForce();
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(FromEuler(degrees));
}

void Transform::MarkDirtyForce() {
    dirty = false;
    MarkDirty();
}

const glm::mat4& Transform::LocalToWorld() const {
    if (dirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) *
                          glm::mat4_cast(localRotation) * glm::scale(glm::mat4(1.0f), localScale);
        if (Transform* p = Parent()) {
            localToWorld = p->LocalToWorld() * local;
            worldRotation = glm::normalize(p->Rotation() * localRotation);
        } else {
            localToWorld = local;
            worldRotation = localRotation;
        }
        dirty = false;
    }
    return localToWorld;
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
    LocalToWorld();
    return worldRotation;
}

glm::vec3 Transform::EulerAngles() const {
    return ToEuler(Rotation());
}

glm::vec3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? p->LossyScale() * localScale : localScale;
}

void Transform::SetPosition(const glm::vec3& position) {
    Transform* p = Parent();
    SetLocalPosition(p ? glm::vec3(glm::inverse(p->LocalToWorld()) * glm::vec4(position, 1.0f))
                       : position);
}

void Transform::SetRotation(const glm::quat& rotation) {
    Transform* p = Parent();
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * rotation : rotation);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(FromEuler(degrees));
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 direction = target - Position();
    if (glm::dot(direction, direction) < 1e-12f) return;
    direction = glm::normalize(direction);
    glm::vec3 upAxis = up;
    if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) upAxis = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(direction, upAxis));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

Transform* Transform::Parent() const {
    return owner->parent ? &owner->parent->transform : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* parentObject = newParent ? &newParent->GetSceneObject() : nullptr;
    // A destroyed object stays with its destroyed parent and is freed with it.
    if (owner->destroyed || parentObject == owner->parent) return;
    assert(!(newParent && newParent->IsChildOf(*this)) &&
           "SetParent: an object cannot become its own descendant");
    glm::vec3 position = Position();
    glm::quat rotation = Rotation();
    glm::vec3 scale = LossyScale();
    Scene& scene = owner->GetScene();
    auto self = scene.Detach(*owner);
    scene.Attach(std::move(self), parentObject);
    if (worldPositionStays) {
        SetRotation(rotation);
        SetPosition(position);
        glm::vec3 parentScale = newParent ? newParent->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(scale / parentScale);
    } else {
        MarkDirtyForce();
    }
    scene.OnActiveChanged(*owner);
}

int Transform::ChildCount() const {
    return static_cast<int>(owner->children.size());
}

Transform& Transform::GetChild(int index) const {
    assert(index >= 0 && index < ChildCount() && "GetChild: index out of range");
    return owner->children[static_cast<std::size_t>(index)]->transform;
}

int Transform::SiblingIndex() const {
    const auto& siblings = owner->parent ? owner->parent->children : owner->GetScene().Roots();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == owner) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    if (owner->destroyed) return;
    Scene& scene = owner->GetScene();
    SceneObject* parentObject = owner->parent;
    auto self = scene.Detach(*owner);
    scene.Attach(std::move(self), parentObject, index);
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = owner->Find(path);
    return found ? &found->transform : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const SceneObject* o = owner; o; o = o->parent)
        if (&o->transform == &ancestor) return true;
    return false;
}

}  // namespace Platform
