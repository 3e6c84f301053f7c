#pragma once
// What the physics world hands to contact hooks and query callers.
//
// Both carry raw pointers: they are valid for the call that receives them
// (and, for a RaycastHit, until the next physics step or destroy). Keep a
// Ref<Collider> to hold on to a collider across frames.
#include <glm/glm.hpp>

namespace Platform {

class Collider;
class Rigidbody;
class Transform;

// A contact between the receiving object's collider and another one, for
// OnCollisionEnter / OnCollisionExit.
struct Collision {
    // The other side of the contact.
    Collider* collider = nullptr;
    // The other side's Rigidbody, or nullptr for static geometry.
    Rigidbody* rigidbody = nullptr;
    // A contact point in world space (on exit: the last one seen).
    glm::vec3 point{0.0f};
    // Unit normal at the point, from the other collider towards the
    // receiver: a ball landing on the floor sees (0, 1, 0).
    glm::vec3 normal{0.0f};
    // The other side's velocity minus the receiver's, m/s: a ball falling
    // at 5 m/s onto the floor sees (0, 5, 0).
    glm::vec3 relativeVelocity{0.0f};

    Transform& GetTransform() const;
};

// The closest hit of a ray.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    // Unit surface normal at the point, facing the ray's origin side.
    glm::vec3 normal{0.0f};
    // World units from the ray's origin to the point.
    float distance = 0.0f;

    Transform& GetTransform() const;
};

}  // namespace Platform
