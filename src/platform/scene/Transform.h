#pragma once
// Position, rotation and scale of a scene object, and its place in the
// hierarchy (parent, children by index).
//
// Axes: +X right, +Y up, +Z forward. Rotations are quaternions; Euler angles
// are degrees applied z, then x, then y, as scene files write them.
// World values (matrix, rotation, lossy scale, inverse) are cached and
// recomputed on the first read after this object or one above it changed.
// A change marks nothing below: a read checks the chain above it, so moving
// a character costs nothing for the parts nobody reads. A write of the value
// already held changes nothing.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string_view>

#include "platform/core/Object.h"

namespace Platform {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetSceneObject() const { return *owner; }
    // The owner's token: a Ref<Transform> dies with its object.
    const std::shared_ptr<LifeToken>& Token() const;

    // Local values, relative to the parent.
    glm::vec3 LocalPosition() const { return localPosition; }
    glm::quat LocalRotation() const { return localRotation; }
    glm::vec3 LocalScale() const { return localScale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    // Both at once, as SetLocalRotation then SetLocalPosition would.
    void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    // World values.
    glm::vec3 Position() const { return glm::vec3(LocalToWorld()[3]); }
    glm::quat Rotation() const { return RotationAt(Current()); }
    glm::vec3 EulerAngles() const;
    glm::vec3 LossyScale() const {
        Current();
        return lossyScale;
    }
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    // Turns the forward axis towards `target` (world), keeping `up` up.
    void LookAt(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));
    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

    const glm::mat4& LocalToWorld() const {
        Current();
        return localToWorld;
    }
    // A number that changes whenever the world values may have changed
    // since it was last read (the object or one above it moved, or the
    // object got a new place in the hierarchy): a caller that keeps it
    // with what it derived from the world pose can tell that pose is still
    // the same without reading it again. It never goes back to a value it
    // had.
    std::uint64_t WorldStamp() const {
        Current();
        return refreshes;
    }
    const glm::mat4& WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(Rotation()) * world;
    }

    // Hierarchy.
    Transform* Parent() const;
    // Moves this object under `parent` (nullptr: to the scene's roots), last
    // among its children. With `worldPositionStays` the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // A descendant by a path of names ("Body/Hand/Anchor"); nullptr if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    // Euler angles in degrees (x, y, z) of the convention that turns by z
    // about the z axis, then by x about the x axis, then by y about the y
    // axis, all fixed axes (R = Ry * Rx * Rz): what files, the inspector and
    // the ragdoll's orientation pull use. ToEuler gives each angle in
    // [0, 360), x from [0, 90] or [270, 360).
    static glm::quat FromEuler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& rotation);

private:
    friend class SceneObject;
    friend class Scene;
    // Change counting rather than dirty marks: `version` goes up with every
    // change of the local values, and the world values are current while
    // the sum of the versions from the root down to this node is the sum
    // they were computed at. A change only ever raises the sum, so a stale
    // cache never matches; a new place in the hierarchy (a parent of other
    // versions) resets the caches below instead.
    void Changed() { ++version; }
    // The hierarchy above changed: takes the new parent and makes this node
    // and everything below recompute on their next read.
    void MarkDirtyForce();
    // Makes the world values current and returns the chain's sum.
    std::uint64_t Current() const {
        const std::uint64_t sum = above ? above->Current() + version : version;
        if (sum != computedAt) Refresh(sum);
        return sum;
    }
    void Refresh(std::uint64_t sum) const;
    // The world rotation, once the chain is current at `sum`: computed only
    // when asked for (a hand's position needs the matrices above it, not
    // their rotations).
    const glm::quat& RotationAt(std::uint64_t sum) const {
        if (rotationAt != sum) {
            worldRotation = above ? glm::normalize(above->RotationAt(sum - version) * localRotation)
                                  : localRotation;
            rotationAt = sum;
        }
        return worldRotation;
    }

    // The inverse is seldom asked for: first, out of the way of the rest,
    // which a refresh reads and writes in one run of memory.
    mutable glm::mat4 worldToLocal{1.0f};
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    mutable glm::mat4 localToWorld{1.0f};
    mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 lossyScale{1.0f};
    // Last, together: what the check of a chain reads, one cache line per
    // object above the one read.
    std::uint64_t version = 1;
    mutable std::uint64_t computedAt = 0;  // no sum is 0: computed on the first read
    mutable std::uint64_t rotationAt = 0;
    mutable std::uint64_t refreshes = 0;  // how many times Refresh ran (WorldStamp)
    const Transform* above = nullptr;     // the owner's parent's, kept by MarkDirtyForce
    SceneObject* owner;
    mutable bool inverseValid = false;
};

}  // namespace Platform
