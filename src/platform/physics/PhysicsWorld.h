#pragma once
// PhysicsWorld: one Bullet world per scene, a SceneService.
//
// Game code reaches it through its scene, and only that way:
//
//     auto& physics = GetScene().GetService<PhysicsWorld>();
//     RaycastHit hit;
//     if (physics.Raycast(origin, forward, 20.0f, PhysicsWorld::DefaultRaycastLayers, hit)) ...
//
// Each fixed step (0.02 s) it
//   1. pushes the transforms of static and kinematic colliders (and of
//      dynamic ones that were teleported) into Bullet,
//   2. runs exactly one Bullet step,
//   3. writes the dynamic bodies' poses back to their objects,
//   4. finds which pairs of colliders started or stopped touching and
//      delivers OnTriggerEnter/Exit and OnCollisionEnter/Exit to every
//      enabled component of both objects.
// Events are collected before any is delivered, so a handler may destroy
// objects (its own included); a collider that leaves during delivery closes
// its contacts after the current event, never in the middle of one.
//
// A Rigidbody with detectCollisions off keeps its object's colliders out of
// the world entirely (no proxy in Bullet, no step, no query hits) until it
// is switched on again; its joints wait with it.
//
// Pairs that can raise no event and push nothing are never made: a trigger
// pair neither of whose objects has a component overriding a trigger hook,
// and a solid pair of static or kinematic colliders neither of whose
// objects overrides a collision hook (a standing character's kinematic
// ragdoll bones against each other and the floor). A component added later
// that hears contacts brings its collider's pairs back at the next step.
//
// Layers: every object is on one of 32 layers. Two colliders meet only when
// their layers collide in the matrix (all pairs by default). Queries take a
// mask of layers (bit n = layer n) and never hit trigger volumes; the
// default mask is every layer but 2.
//
// Axes and units: +Y up, gravity (0, -9.81, 0) m/s^2, metres, seconds.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/Collision.h"
#include "platform/scene/SceneService.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
struct btOverlapFilterCallback;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btTransform;
class btPersistentManifold;
struct btBroadphaseProxy;

namespace Platform {

class Scene;
class SceneObject;
class Component;
class Collider;
class Rigidbody;
class Joint;

class PhysicsWorld final : public SceneService {
public:
    static constexpr int LayerCount = 32;
    static constexpr std::uint32_t AllLayers = 0xffffffffu;
    // Every layer but 2, the layer kept out of queries by default.
    static constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);
    // Rays asked for an unlimited length (infinity) stop here, world units.
    static constexpr float MaxRayDistance = 10000.0f;
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 Gravity() const { return gravity; }
    void SetGravity(const glm::vec3& acceleration);

    // Whether colliders on layers a and b meet (symmetric). Changing it
    // re-adds the colliders of both layers, so pairs that can no longer meet
    // end at the next step.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    // The layers that layer `layer` meets, bit n = layer n.
    std::uint32_t LayerCollisionMask(int layer) const;

    // The closest non-trigger collider on `layerMask` along the ray, within
    // maxDistance world units (Unlimited is fine). A ray that starts inside
    // a convex collider does not report it. False when nothing is hit or the
    // direction is zero.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 std::uint32_t layerMask, RaycastHit& hit);
    // Raycast along each of `directions` from one origin, against one state
    // of the world: the colliders' poses are pushed into Bullet once for all
    // the rays, where each Raycast pushes them again. `hits` gets one entry
    // per direction (collider nullptr where that ray hit nothing) and keeps
    // its capacity; returns how many rays hit.
    int RaycastEach(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                    float maxDistance, std::uint32_t layerMask, std::vector<RaycastHit>& hits);
    // The same, leaving out every collider on `leaveOut` (none when nullptr)
    // before Bullet tests the ray against it: rays cast from inside a
    // character need not have its own capsule tested by each of them.
    int RaycastEach(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                    float maxDistance, std::uint32_t layerMask, const SceneObject* leaveOut,
                    std::vector<RaycastHit>& hits);
    // Every non-trigger collider on `layerMask` touching the sphere, ordered
    // by collider id (the same world gives the same order).
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         std::uint32_t layerMask = DefaultRaycastLayers);
    // The same into `found` (cleared first), a list the caller keeps so
    // that a query each frame allocates nothing once it has grown.
    void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& found,
                       std::uint32_t layerMask = DefaultRaycastLayers);

    // A component on `object` hears other contacts now than it did
    // (Component::HeardContacts): its colliders' pairs are re-filtered at
    // once. Pairs it may now hear are made, and those already touching are
    // taken as touching since the last step (no enter, an exit when they
    // end), as a subscriber joining a listener that had heard all along
    // would find them; pairs nobody hears any more are dropped, their exits
    // heard by nobody.
    void ContactHearingChanged(const SceneObject& object);

    // Pushes moved static and kinematic transforms into Bullet. Queries and
    // steps do it themselves; call it only when reading Bullet directly.
    void SyncTransforms();

    void OnFixedStep(float fixedDeltaTime) override;

    // Room in the world's own lists for `bodies` colliders (in the world and
    // kept out of it), made at a level's load so that the first falls and
    // removals mid-battle do not grow them.
    void ReserveBodyRoom(std::size_t bodies);

    // Colliders in the world now.
    std::size_t ColliderCount() const { return colliders.size(); }

    // Bullet's pairs now, by what meets what, for tools and benchmarks that
    // look for where the narrowphase goes. `kinds` names both sides, in
    // alphabetical order, as body kind and shape ("kinematic capsule +
    // static mesh", a trigger with " trigger" after its shape).
    struct PairCount {
        std::string kinds;
        int pairs = 0;       // in the broadphase
        int manifolds = 0;   // made by the narrowphase
        int withPoints = 0;  // pairs whose manifolds hold a contact point
        int touching = 0;    // of those, with a point at a distance of 0 or less
    };
    // Most pairs first.
    std::vector<PairCount> CountPairs() const;
    // Trigger pairs not measured again so far because neither side moved
    // since the last time (the answer they hold is the same).
    long long StillTriggerPairsSkipped() const;
    // The Bullet world, for tools and benchmarks; game code stays on this
    // class's interface.
    btDiscreteDynamicsWorld& BulletWorld() { return *dynamicsWorld; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;

    struct ContactKey {
        int low = 0, high = 0;
        bool operator<(const ContactKey& o) const {
            return low != o.low ? low < o.low : high < o.high;
        }
        bool operator==(const ContactKey& o) const { return low == o.low && high == o.high; }
    };
    // A pair of colliders touching, low id first.
    struct Contact {
        ContactKey key;
        bool trigger = false;
        Ref<Collider> low, high;
        glm::vec3 point{0.0f};
        glm::vec3 normalOnLow{0.0f};  // from high towards low
        glm::vec3 velocityLow{0.0f}, velocityHigh{0.0f};
    };
    enum class EventKind { Enter, Exit };
    struct ContactEvent {
        EventKind kind;
        Contact contact;
        // Raw pointers too: an exit may name a collider destroyed during
        // delivery, whose memory lives until the end of the frame.
        Collider* low;
        Collider* high;
    };

    // Called by the components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // Takes the collider out of Bullet and puts it back with its current
    // kind, layer and flags; open contacts stay open.
    void ReaddCollider(Collider& collider);
    void RebuildShape(Collider& collider);
    void BodyChanged(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void RebuildJoint(Joint& joint);

    // Steps of the above.
    void InsertIntoBullet(Collider& collider);
    // Reads which contact hooks the collider's object has and hands Bullet's
    // pair filter what it needs; true when the object hears more than before.
    bool ReadListeners(Collider& collider);
    void MarkPairFlags(Collider& collider);
    // Makes the pairs the filter allows now between the collider and every
    // proxy whose broadphase bounds overlap its own, keeping those there
    // are; adopts the new ones already touching into `contacts`.
    void AddAllowedPairs(Collider& collider);
    // Drops the collider's pairs that the filter no longer allows.
    void DropRefusedPairs(Collider& collider);
    // Whether the two touched at the poses of the last step, and how (as
    // TouchingContact, for a pair nothing pushes).
    bool TouchedAtLastStep(const Collider& a, const Collider& b, Contact& contact);
    // The pair's touching contact from its manifold; false when it does
    // not touch (or is a pair of statics).
    bool TouchingContact(const btPersistentManifold& manifold, Contact& contact) const;
    // Its first half: the pair's key and the deepest point that touches;
    // false as above. The second half fills the contact from that point.
    bool TouchingPoint(const btPersistentManifold& manifold, ContactKey& key, int& deepest) const;
    void FillContact(const btPersistentManifold& manifold, int deepest, Contact& contact) const;
    void RemoveFromBullet(Collider& collider);
    void ConfigureBody(Collider& collider);
    void ApplyGravity(Collider& collider);
    int ClampedLayer(const Collider& collider) const;
    void TryBuildJoints();
    void TryBuildJoint(Joint& joint);
    void DestroyConstraint(Joint& joint);
    // Out of Bullet but kept, for its bodies' return (a ragdoll getting up
    // and falling again builds nothing anew).
    void ParkConstraint(Joint& joint);
    void FixJointFrames(Joint& joint, const btTransform& poseA, const btTransform* poseB);
    // Where a body kept out by detectCollisions would sit in Bullet, from
    // the collider that will carry it (the first enabled one); false when
    // it is not kept out or has none.
    bool KeptOutPose(const Rigidbody& rb, btTransform& pose) const;
    // Joints on `body` leave Bullet (kept, in detachedScratch) before it
    // does, and come back after; never nested.
    void DetachJoints(btRigidBody& body);
    void ReattachJoints();

    void PushTransforms(bool stepping);
    // The collider's shape made to fit `scale` without leaving Bullet; false
    // when its kind of shape cannot be.
    bool ResizeInPlace(Collider& collider, const glm::vec3& scale);
    void ApplyPendingAccelerations(float dt);
    void WriteBackDynamicPoses();
    // Fills `touching` with the pairs touching after the step, by key.
    void CollectContacts(std::vector<Contact>& touching) const;
    // Queues the enters and exits between `contacts` and `touching`, makes
    // `touching` the new `contacts` (the old set is left in `touching`,
    // cleared) and delivers.
    void DiffContacts(std::vector<Contact>& touching);
    void CloseContactsOf(Collider& collider);
    void DeliverEvents();
    void Deliver(const ContactEvent& event);

    Scene& scene;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, LayerCount> layerMasks;

    // Bullet's pieces, destroyed in reverse order.
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    // Outlives the broadphase, whose pair cache calls it.
    std::unique_ptr<btOverlapFilterCallback> pairFilter;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld;

    int nextColliderId = 1;
    // Steps run so far; a collider that joined at the current count has
    // not been through one yet.
    std::uint64_t stepCount = 0;
    std::vector<Collider*> colliders;  // in the world
    std::vector<Joint*> joints;        // enabled
    // Something happened since the last step that may let a waiting joint
    // be built.
    bool jointsMayBuild = false;
    std::vector<Contact> contacts;  // touching after the last step, by key
    std::vector<ContactEvent> pendingEvents;
    std::size_t deliverIndex = 0;  // the event being delivered
    bool delivering = false;
    // Scratch buffers kept between steps so that a steady step allocates
    // nothing: the pairs touching now, the dynamic bodies to write back, and
    // the components one event is delivered to (Deliver never nests, as
    // DeliverEvents is not re-entered).
    std::vector<Contact> touchingScratch;
    // A touching manifold as CollectContacts sorts it: small, so the sort
    // moves no contact (and none of its references).
    struct TouchingManifold {
        ContactKey key;
        const btPersistentManifold* manifold;
        int deepest;
    };
    mutable std::vector<TouchingManifold> touchingManifolds;
    std::vector<std::pair<int, Collider*>> movingScratch;
    std::vector<Ref<Component>> targetsScratch;
    std::vector<Joint*> detachedScratch;
    std::vector<btBroadphaseProxy*> proxyScratch;
    std::vector<ContactKey> unannouncedScratch;  // CloseContactsOf never nests
};

}  // namespace Platform
