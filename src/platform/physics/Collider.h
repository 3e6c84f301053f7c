#pragma once
// Collider: the base of the shapes an object can have in the physics world
// (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider).
//
// A collider is in the world while it is enabled and its object is active:
// it joins in OnEnable and leaves in OnDisable (deactivation and destruction
// both pass there). Leaving closes its open contacts at once: the other side
// receives OnTriggerExit / OnCollisionExit with this collider.
//
// What it is in the world depends on its object:
//   - no Rigidbody: static. It still follows its object's transform before
//     every step, so moving it by setting the position works (the game moves
//     balls that way), it just has no velocity of its own.
//   - an enabled Rigidbody: kinematic or dynamic, as the body says. One
//     collider per body: the first collider to join carries the Rigidbody;
//     further colliders on that object follow the object as kinematic shapes
//     (a warning is logged). Colliders on child objects are separate bodies.
//
// isTrigger makes it a volume that reports OnTriggerEnter / OnTriggerExit
// and pushes nothing; queries never hit triggers.
//
// Sizes are in the object's local units and scale with its lossy scale; a
// change of scale rebuilds the shape at the next step.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/scene/Component.h"

class btCollisionShape;
class btRigidBody;

namespace Platform {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger);
    // Offset of the shape from the object's origin, local units.
    glm::vec3 Center() const { return center; }
    void SetCenter(const glm::vec3& offset);

    // Stable id within its scene's physics world, given when the collider
    // first joins (0 before that). Ids are never reused, so they order
    // colliders and key contact pairs safely.
    int Id() const { return id; }
    // Whether it is in the physics world now.
    bool InWorld() const { return inWorld; }
    // The Rigidbody it carries, or nullptr when it is static or an extra
    // collider of its object.
    Rigidbody* AttachedRigidbody() const { return body; }
    // The world-axis box around its shape (Bullet's margin included) at its
    // object's pose now, which is where the next query finds it; false when
    // it is not in the world. For cheap checks before a query.
    bool WorldBounds(glm::vec3& lower, glm::vec3& upper) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLayerChanged() override;
    void VisitFields(FieldVisitor& v) override;

protected:
    // The Bullet shape for the current fields at this lossy scale, centred on
    // the collider's centre; nullptr (after logging why) when the fields
    // cannot make one.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& lossyScale) = 0;
    // Fits `shape` (built by CreateShape) to a new lossy scale in place;
    // false when it has to be built anew (the default).
    virtual bool ResizeShape(btCollisionShape& /*shape*/, const glm::vec3& /*lossyScale*/) {
        return false;
    }
    // Whether the shape may be simulated as a dynamic body.
    virtual bool SupportsDynamic() const { return true; }
    // Rebuilds the shape after a field changed (no-op out of the world).
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class Joint;

    enum class Kind { Static, Kinematic, Dynamic };

    bool isTrigger = false;
    glm::vec3 center{0.0f};

    int id = 0;
    bool inWorld = false;
    bool warnedExtra = false;
    Kind kind = Kind::Static;
    int appliedLayer = 0;
    PhysicsWorld* world = nullptr;
    Rigidbody* body = nullptr;
    std::size_t worldIndex = 0;
    glm::vec3 builtScale{1.0f};
    // A field changed while out of the world: the kept shape is out of date.
    bool shapeStale = false;
    // The object pose last pushed into or read back from Bullet; a
    // difference means someone moved the object.
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The transform's WorldStamp when its pose was last compared with the
    // synced one (0: never): the same stamp means the same pose and scale,
    // so the step need not read them again.
    std::uint64_t syncedStamp = 0;
    // Velocities before the last step, m/s and rad/s: contacts report the
    // approach, not what the solver left after the impact.
    glm::vec3 approachVelocity{0.0f};
    glm::vec3 approachAngularVelocity{0.0f};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> bulletBody;
    // The contact hooks the components of its object override
    // (ContactHookBits), and the component list that was read from: a
    // component added later may hear of pairs the world has left out.
    std::uint32_t heardContacts = 0;
    std::size_t heardComponentCount = 0;
    const Component* heardLastComponent = nullptr;
    // Its Bullet body's pose at the last step's collision detection.
    glm::vec3 steppedOrigin{0.0f};
    glm::quat steppedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The world's step count when it last joined (re-adding keeps it).
    std::uint64_t joinedStep = 0;
};

}  // namespace Platform
