#pragma once
// Joint: the base of the ragdoll joints (CharacterJoint, HingeJoint). It
// sits on an object with a Rigidbody and ties that body to `connectedBody`
// (or to a fixed point in the world when none is set).
//
// `anchor` is the pivot in the object's local units. The joint is built at
// the first physics step at which it is enabled and both bodies are in the
// world; its frames are taken from the bodies' poses then, so the authored
// pose is the rest pose and the limits count from there. Set the fields
// before that step: later changes of anchor or axes are not seen (limits go
// through SetLimits; a new connectedBody builds the joint anew). Linked
// bodies do not collide with each other.
//
// A joint survives the bodies' kinematic <-> dynamic switches; it is taken
// down when either body leaves the world and built again (same frames) when
// both are back. Bodies kept out by detectCollisions fix the frames at the
// first step all the same, from their objects' poses.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace Platform {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    glm::vec3 anchor{0.0f};

    // Whether the joint is in the physics world now.
    bool IsBuilt() const { return inBullet; }

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& v) override;

protected:
    // The orientation of the joint frame in the object's local space.
    virtual glm::quat LocalFrameRotation() const = 0;
    // The Bullet constraint between `a` and `b` (nullptr: the world) with
    // frames in each body's space.
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody* b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) = 0;
    // Rebuilds the constraint after a limit changed.
    void LimitsChanged();

private:
    friend class PhysicsWorld;

    PhysicsWorld* world = nullptr;
    bool registered = false;
    bool inBullet = false;  // added to the dynamics world
    // `constraint` may outlive its time in Bullet: kept while its bodies are
    // out, it goes back in when they return.
    // Frames in body space, fixed when first built: position + rotation.
    bool framesReady = false;
    glm::vec3 framePositionA{0.0f}, framePositionB{0.0f};
    glm::quat frameRotationA{1.0f, 0.0f, 0.0f, 0.0f}, frameRotationB{1.0f, 0.0f, 0.0f, 0.0f};
    btRigidBody* builtA = nullptr;
    btRigidBody* builtB = nullptr;
    Rigidbody* builtWith = nullptr;
    // The colliders carrying the two bodies when built (0: the world).
    int builtIdA = 0, builtIdB = 0;
    // The connected body at the last try to build.
    Rigidbody* triedWith = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
};

}  // namespace Platform
