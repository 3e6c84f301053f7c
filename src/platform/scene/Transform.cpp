#include "platform/scene/Transform.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

const std::shared_ptr<LifeToken>& Transform::Token() const {
    return owner->Token();
}

namespace {

// The cosine and sine of an angle in radians. An angle of exactly +0 (the
// axes a limb does not turn about) gives 1 and +0 without the call, the
// values the call would give.
struct CosSin {
    float c = 1.0f, s = 0.0f;
    explicit CosSin(float radians) {
        if (std::bit_cast<std::uint32_t>(radians) == 0u) return;
        c = std::cos(radians);
        s = std::sin(radians);
    }
};

}  // namespace

glm::quat Transform::FromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    // z first, then x, then y: R = Ry * Rx * Rz. The matrix of
    // glm::eulerAngleYXZ(r.y, r.x, r.z), term for term, so the quaternion
    // has the same bits.
    const CosSin h(r.y), p(r.x), b(r.z);
    glm::mat3 m;
    m[0][0] = h.c * b.c + h.s * p.s * b.s;
    m[0][1] = b.s * p.c;
    m[0][2] = -h.s * b.c + h.c * p.s * b.s;
    m[1][0] = -h.c * b.s + h.s * p.s * b.c;
    m[1][1] = b.c * p.c;
    m[1][2] = b.s * h.s + h.c * p.s * b.c;
    m[2][0] = h.s * p.c;
    m[2][1] = -p.s;
    m[2][2] = h.c * p.c;
    return glm::quat_cast(m);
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

namespace {

// Bitwise equality: a write of exactly the held value (-0 against +0 and NaN
// payloads included) is the only one that may be dropped.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Transform::MarkDirtyForce() {
    // A local recursion rather than a call of the exported member per
    // object: those go through the library's symbol table and do not inline.
    auto reset = [](Transform& t, auto& self) -> void {
        t.above = t.owner->parent ? &t.owner->parent->transform : nullptr;
        t.computedAt = 0;
        t.rotationAt = 0;
        for (auto& child : t.owner->children) self(child->transform, self);
    };
    reset(*this, reset);
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    if (SameBits(position, localPosition)) return;
    localPosition = position;
    Changed();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    glm::quat normalized = glm::normalize(rotation);
    if (SameBits(normalized, localRotation)) return;
    localRotation = normalized;
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (SameBits(scale, localScale)) return;
    localScale = scale;
    Changed();
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(FromEuler(degrees));
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    glm::quat normalized = glm::normalize(rotation);
    if (SameBits(normalized, localRotation) && SameBits(position, localPosition)) return;
    localRotation = normalized;
    localPosition = position;
    Changed();
}

// The world matrix is parent * translate * rotate * scale. Built directly
// rather than as three 4 x 4 products: every entry that is not zero comes
// out with the same bits as the products give (the products only add
// terms that are zero), and the bottom row of these matrices is always
// (0, 0, 0, 1), so the parent's product skips it.
void Transform::Refresh(std::uint64_t sum) const {
    const glm::mat3 r = glm::mat3_cast(localRotation);
    // The local matrix's columns: rotation times scale, and the position
    // (+ 0: the product turns a -0 into +0 there, and so must this).
    const glm::vec3 x = r[0] * localScale.x, y = r[1] * localScale.y, z = r[2] * localScale.z;
    const glm::vec3 t = localPosition + glm::vec3(0.0f);
    // Current() brought the parent's values up to date first.
    if (const Transform* p = above) {
        const glm::mat4& m = p->localToWorld;
        const glm::vec3 m0(m[0]), m1(m[1]), m2(m[2]), m3(m[3]);
        localToWorld[0] = glm::vec4(m0 * x.x + m1 * x.y + m2 * x.z, 0.0f);
        localToWorld[1] = glm::vec4(m0 * y.x + m1 * y.y + m2 * y.z, 0.0f);
        localToWorld[2] = glm::vec4(m0 * z.x + m1 * z.y + m2 * z.z, 0.0f);
        localToWorld[3] = glm::vec4(m0 * t.x + m1 * t.y + m2 * t.z + m3, 1.0f);
        lossyScale = p->lossyScale * localScale;
    } else {
        localToWorld[0] = glm::vec4(x, 0.0f);
        localToWorld[1] = glm::vec4(y, 0.0f);
        localToWorld[2] = glm::vec4(z, 0.0f);
        localToWorld[3] = glm::vec4(t, 1.0f);
        lossyScale = localScale;
    }
    inverseValid = false;
    computedAt = sum;
    ++refreshes;
}

const glm::mat4& Transform::WorldToLocal() const {
    Current();
    if (!inverseValid) {
        worldToLocal = glm::inverse(localToWorld);
        inverseValid = true;
    }
    return worldToLocal;
}

glm::vec3 Transform::EulerAngles() const {
    return ToEuler(Rotation());
}

void Transform::SetPosition(const glm::vec3& position) {
    Transform* p = Parent();
    SetLocalPosition(p ? glm::vec3(p->WorldToLocal() * glm::vec4(position, 1.0f)) : position);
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
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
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
