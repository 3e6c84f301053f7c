#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/ClosestPoints.h"
#include "platform/physics/detail/PairDispatcher.h"
#include "platform/physics/detail/RowSolver.h"
#include "platform/scene/Scene.h"

namespace Platform {

using detail::ToBullet;
using detail::ToGlm;

namespace {

// Bullet damps as v *= (1 - d)^dt; the drag we promise is v *= 1 / (1 + drag
// * dt) per step. Solving for d keeps the promise at the scene's fixed step.
float BulletDamping(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

bool NearlyEqual(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    float tolerance =
        1e-5f * std::max(1.0f, std::max(std::abs(b.x), std::max(std::abs(b.y), std::abs(b.z))));
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// What the pair filter knows of a collider, kept in its Bullet body's second
// user index (Bullet's default there, -1, keeps every pair).
enum PairFlag : int {
    PairStatic = 1 << 0,
    PairDynamic = 1 << 1,
    PairTrigger = 1 << 2,
    PairHearsTriggers = 1 << 3,
    PairHearsCollisions = 1 << 4,
};

// Makes only the pairs that can raise an event or push a body, on top of
// the layer matrix (group and mask, as Bullet's own filter tests them).
struct EventPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
            return false;
        int a = static_cast<const btCollisionObject*>(proxy0->m_clientObject)->getUserIndex2();
        int b = static_cast<const btCollisionObject*>(proxy1->m_clientObject)->getUserIndex2();
        int either = a | b;
        if (either & PairTrigger) return (either & PairHearsTriggers) != 0;
        if ((a & b & PairStatic) != 0) return false;
        return (either & (PairDynamic | PairHearsCollisions)) != 0;
    }
};

// The narrowphase of a pair whose bounds overlap in the broadphase, but
// whose own bounds (the shapes' with Bullet's contact margin) lie further
// apart than its manifold keeps points, can find no point: with none kept
// either, there is nothing to measure. Bullet would run the pair's
// algorithm anyway (GJK for a ragdoll's bones whose broadphase bounds reach
// ahead along their motion); any other pair goes through Bullet's own.
bool NothingToMeasure(const btBroadphasePair& pair) {
    if (!pair.m_algorithm) return false;
    // The bounds first, at Bullet's default reach (no manifold keeps points
    // further out than the shapes' own, which is mostly less): most pairs
    // overlap, and for those the manifold is not asked for at all. A pair
    // run through Bullet's algorithm that could have been skipped finds the
    // same nothing.
    const btBroadphaseProxy& a = *pair.m_pProxy0;
    const btBroadphaseProxy& b = *pair.m_pProxy1;
    auto apartBy = [&](btScalar reach) {
        for (int axis = 0; axis < 3; ++axis) {
            if (a.m_aabbMin[axis] > b.m_aabbMax[axis] + reach ||
                b.m_aabbMin[axis] > a.m_aabbMax[axis] + reach)
                return true;
        }
        return false;
    };
    if (!apartBy(gContactBreakingThreshold)) return false;
    thread_local btManifoldArray manifolds;
    manifolds.resizeNoInitialize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() != 1 || manifolds[0]->getNumContacts() != 0) return false;
    btScalar reach = manifolds[0]->getContactBreakingThreshold();
    return apartBy(reach);
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    if (NothingToMeasure(pair)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

constexpr std::size_t ReservedContacts = 256;
constexpr int SolverPasses = 8;
// A world starts with room for a crowded arena's pairs (about 40 bytes a
// pair); a level's load makes room for its own count.
constexpr int ReservedPairs = 1024;
constexpr std::size_t ReservedEventTargets = 64;

// Whether the object's body keeps its colliders out of the world.
bool KeptOut(const SceneObject& object) {
    const Rigidbody* rb = object.GetComponent<Rigidbody>();
    return rb && rb->IsActiveAndEnabled() && !rb->DetectCollisions();
}

int Depth(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.Parent(); o; o = o->Parent()) ++depth;
    return depth;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& owner)
    : scene(owner),
      collisionConfiguration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<detail::PairDispatcher>(collisionConfiguration.get())),
      pairFilter(std::make_unique<EventPairFilter>()),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<detail::RowSolver>()),
      dynamicsWorld(std::make_unique<btDiscreteDynamicsWorld>(
          dispatcher.get(), broadphase.get(), solver.get(), collisionConfiguration.get())) {
    layerMasks.fill(AllLayers);
    // Every kinematic body (a character's capsule and its standing bones)
    // moves each step. Its bounds in the broadphase reach ahead along its
    // motion by the body's own half size, so most steps it stays inside
    // them and the tree is neither updated nor searched for new pairs; the
    // pairs found are still checked by the narrowphase before they touch.
    broadphase->m_deferedcollide = false;
    broadphase->m_prediction = 1.0f;
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
    // The broadphase made a hashed cache of its own (it was given none).
    PhysicsMemory::ReservePairs(
        *static_cast<btHashedOverlappingPairCache*>(broadphase->getOverlappingPairCache()),
        *dispatcher, ReservedPairs);
    dispatcher->setNearCallback(&NearCallback);
    // Static colliders sleep in Bullet and PushTransforms updates their
    // bounds when they move; refreshing every one at every step would also
    // keep them all in the broadphase's tree of moving proxies.
    dynamicsWorld->setForceUpdateAllAabbs(false);
    // The solver's passes go mostly to the fallen ragdolls' joints. Each
    // step starts from the whole of the impulses the last one found (Bullet
    // takes 85 % of them), so a ragdoll resting or sliding on the floor
    // starts near its answer: eight passes then hold its joints together as
    // closely as ten did.
    btContactSolverInfo& solverInfo = dynamicsWorld->getSolverInfo();
    solverInfo.m_numIterations = SolverPasses;
    solverInfo.m_warmstartingFactor = 1.0f;
    dynamicsWorld->setGravity(ToBullet(gravity));
    // Room for a crowded arena's touching pairs and their events from the
    // start, so that a step with more contacts than ever before does not
    // have to grow them.
    contacts.reserve(ReservedContacts);
    touchingScratch.reserve(ReservedContacts);
    touchingManifolds.reserve(ReservedContacts);
    pendingEvents.reserve(ReservedContacts);
}

void PhysicsWorld::ReserveBodyRoom(std::size_t bodies) {
    colliders.reserve(bodies);
    movingScratch.reserve(bodies);
    proxyScratch.reserve(bodies);
    unannouncedScratch.reserve(ReservedContacts);
    // The components one event reaches: those of both objects.
    targetsScratch.reserve(ReservedEventTargets);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects first, so every collider and joint has
    // left already; anything still here is removed without events.
    for (Joint* joint : joints) {
        DestroyConstraint(*joint);
        joint->registered = false;
        joint->world = nullptr;
    }
    for (Collider* collider : colliders) {
        dynamicsWorld->removeRigidBody(collider->bulletBody.get());
        collider->inWorld = false;
        collider->world = nullptr;
    }
}

// --- Settings -------------------------------------------------------------

void PhysicsWorld::SetGravity(const glm::vec3& acceleration) {
    gravity = acceleration;
    dynamicsWorld->setGravity(ToBullet(gravity));
    for (Collider* collider : colliders) ApplyGravity(*collider);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) {
        Log::Error("physics", "SetLayerCollision({}, {}): layers go from 0 to {}", a, b,
                   LayerCount - 1);
        return;
    }
    if (GetLayerCollision(a, b) == collide) return;
    if (collide) {
        layerMasks[a] |= 1u << b;
        layerMasks[b] |= 1u << a;
    } else {
        layerMasks[a] &= ~(1u << b);
        layerMasks[b] &= ~(1u << a);
    }
    // Bullet keeps a pair once made; re-adding drops pairs the new matrix
    // forbids (their exits come with the next step's diff).
    for (Collider* collider : colliders)
        if (collider->appliedLayer == a || collider->appliedLayer == b) ReaddCollider(*collider);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return false;
    return (layerMasks[a] & (1u << b)) != 0;
}

std::uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < LayerCount ? layerMasks[layer] : 0u;
}

int PhysicsWorld::ClampedLayer(const Collider& collider) const {
    int layer = collider.GetSceneObject().Layer();
    if (layer >= 0 && layer < LayerCount) return layer;
    Log::Error("physics", "[{}] layer {} is outside 0..{}; the collider uses layer 0",
               collider.GetSceneObject().Path(), layer, LayerCount - 1);
    return 0;
}

// --- Colliders --------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.inWorld) return;
    collider.world = this;
    if (collider.id == 0) collider.id = nextColliderId++;
    // Its body's detectCollisions brings it in later.
    if (KeptOut(collider.GetSceneObject())) {
        collider.syncedPosition = collider.GetTransform().Position();
        collider.syncedRotation = collider.GetTransform().Rotation();
        return;
    }

    glm::vec3 scale = collider.GetTransform().LossyScale();
    // A collider coming back unchanged keeps the shape it had.
    if (!collider.shape || collider.shapeStale || !NearlyEqual(scale, collider.builtScale)) {
        std::unique_ptr<btCollisionShape> shape = collider.CreateShape(scale);
        if (!shape) return;  // CreateShape said why
        if (!collider.bulletBody) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape.get());
            collider.bulletBody = std::make_unique<btRigidBody>(info);
            collider.bulletBody->setUserIndex(collider.id);
            collider.bulletBody->setUserPointer(&collider);
        } else {
            collider.bulletBody->setCollisionShape(shape.get());
        }
        collider.shape = std::move(shape);
        collider.builtScale = scale;
        collider.shapeStale = false;
    }

    // It joins at rest, whatever it held when it last left.
    btRigidBody& body = *collider.bulletBody;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    collider.kind = Collider::Kind::Static;
    collider.approachVelocity = collider.approachAngularVelocity = glm::vec3(0.0f);

    InsertIntoBullet(collider);
    collider.inWorld = true;
    collider.joinedStep = stepCount;
    collider.worldIndex = colliders.size();
    colliders.push_back(&collider);
    jointsMayBuild = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (!collider.inWorld) return;
    btRigidBody* body = collider.bulletBody.get();
    for (Joint* joint : joints)
        if (joint->inBullet && (joint->builtA == body || joint->builtB == body))
            ParkConstraint(*joint);
    RemoveFromBullet(collider);

    Collider* last = colliders.back();
    colliders[collider.worldIndex] = last;
    last->worldIndex = collider.worldIndex;
    colliders.pop_back();
    collider.inWorld = false;

    // The body passes to another collider of the object, if there is one
    // and the body is not leaving with all of them.
    if (Rigidbody* rb = collider.body) {
        collider.body = nullptr;
        if (rb->collider == &collider) {
            rb->collider = nullptr;
            if (!KeptOut(collider.GetSceneObject())) {
                for (const auto& component : collider.GetSceneObject().Components()) {
                    auto* other = dynamic_cast<Collider*>(component.get());
                    if (other && other != &collider && other->inWorld) ReaddCollider(*other);
                }
            }
        }
    }
    jointsMayBuild = true;
    CloseContactsOf(collider);
}

void PhysicsWorld::ReaddCollider(Collider& collider) {
    if (!collider.inWorld) return;
    DetachJoints(*collider.bulletBody);
    RemoveFromBullet(collider);
    InsertIntoBullet(collider);
    ReattachJoints();
}

void PhysicsWorld::RebuildShape(Collider& collider) {
    if (!collider.inWorld) return;
    glm::vec3 scale = collider.GetTransform().LossyScale();
    std::unique_ptr<btCollisionShape> shape = collider.CreateShape(scale);
    if (!shape) {
        // Keep the old shape rather than lose the collider; don't retry
        // every step.
        collider.builtScale = scale;
        return;
    }
    DetachJoints(*collider.bulletBody);
    RemoveFromBullet(collider);
    collider.bulletBody->setCollisionShape(shape.get());
    collider.shape = std::move(shape);  // the old shape goes only now
    collider.builtScale = scale;
    InsertIntoBullet(collider);
    ReattachJoints();
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    body.pendingAcceleration = glm::vec3(0.0f);
    body.pendingAngularAcceleration = glm::vec3(0.0f);
    jointsMayBuild = true;
    bool out = KeptOut(body.GetSceneObject());
    // Walked in place (no list of colliders made): joining and leaving
    // change the world's lists, never the object's components.
    for (const auto& component : body.GetSceneObject().Components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider) continue;
        if (out)
            RemoveCollider(*collider);
        else if (collider->inWorld)
            ReaddCollider(*collider);
        else if (collider->IsActiveAndEnabled())
            AddCollider(*collider);
    }
}

void PhysicsWorld::InsertIntoBullet(Collider& collider) {
    ConfigureBody(collider);
    int layer = ClampedLayer(collider);
    collider.appliedLayer = layer;
    // Always pass group and mask: Bullet's defaults put static and kinematic
    // bodies in a group that triggers never see.
    auto group = static_cast<int>(1u << layer);
    auto mask = static_cast<int>(layerMasks[layer]);
    ReadListeners(collider);
    MarkPairFlags(collider);
    dynamicsWorld->addRigidBody(collider.bulletBody.get(), group, mask);
    ApplyGravity(collider);
}

bool PhysicsWorld::ReadListeners(Collider& collider) {
    const auto& components = collider.GetSceneObject().Components();
    std::uint32_t heard = 0;
    for (const auto& component : components)
        heard |= component->HeardContacts(TypeRegistry::ContactHooksOf(*component));
    bool more = (heard & ~collider.heardContacts) != 0;
    collider.heardContacts = heard;
    collider.heardComponentCount = components.size();
    collider.heardLastComponent = components.empty() ? nullptr : components.back().get();
    return more;
}

void PhysicsWorld::MarkPairFlags(Collider& collider) {
    int flags = 0;
    if (collider.kind == Collider::Kind::Static) flags |= PairStatic;
    if (collider.kind == Collider::Kind::Dynamic) flags |= PairDynamic;
    if (collider.isTrigger) flags |= PairTrigger;
    if (collider.heardContacts & HearsTriggers) flags |= PairHearsTriggers;
    if (collider.heardContacts & HearsCollisions) flags |= PairHearsCollisions;
    collider.bulletBody->setUserIndex2(flags);
}

void PhysicsWorld::ContactHearingChanged(const SceneObject& object) {
    if (scene.IsShuttingDown()) return;
    for (const auto& component : object.Components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || collider->world != this || !collider->inWorld) continue;
        std::uint32_t before = collider->heardContacts;
        ReadListeners(*collider);
        if (collider->heardContacts == before) continue;
        MarkPairFlags(*collider);
        // In place rather than re-added: the pairs that stay keep their
        // manifolds (and with them when their exits come).
        if ((collider->heardContacts & ~before) != 0) AddAllowedPairs(*collider);
        if ((before & ~collider->heardContacts) != 0) DropRefusedPairs(*collider);
    }
}

namespace {

// Every proxy of a broadphase tree whose bounds overlap a volume.
struct ProxiesOverlapping final : btDbvt::ICollide {
    const btBroadphaseProxy* self = nullptr;
    std::vector<btBroadphaseProxy*>* found = nullptr;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        if (proxy != self) found->push_back(proxy);
    }
};

}  // namespace

void PhysicsWorld::AddAllowedPairs(Collider& collider) {
    auto* proxy = static_cast<btDbvtProxy*>(collider.bulletBody->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return;
    btOverlappingPairCache& cache = *broadphase->getOverlappingPairCache();
    std::vector<btBroadphaseProxy*>& near = proxyScratch;
    near.clear();
    // What the broadphase itself would pair: the trees' bounds (with their
    // margin and the motion ahead) against this proxy's.
    ProxiesOverlapping query;
    query.self = proxy;
    query.found = &near;
    for (btDbvt& tree : broadphase->m_sets) tree.collideTV(tree.m_root, proxy->leaf->volume, query);

    for (btBroadphaseProxy* other : near) {
        if (cache.findPair(proxy, other)) continue;
        if (!cache.addOverlappingPair(proxy, other)) continue;  // refused
        // Touching already? Then it has touched since the last step, as far
        // as anyone can tell: measured at the poses of that step, which
        // queries since may have moved in Bullet. Only when both sides have
        // been through a step: a pair made at a collider's first step
        // raises its enter there.
        auto* otherCollider = static_cast<Collider*>(
            static_cast<btCollisionObject*>(other->m_clientObject)->getUserPointer());
        if (!otherCollider || collider.joinedStep >= stepCount ||
            otherCollider->joinedStep >= stepCount)
            continue;
        Contact contact;
        if (TouchedAtLastStep(collider, *otherCollider, contact)) {
            auto at = std::lower_bound(
                contacts.begin(), contacts.end(), contact.key,
                [](const Contact& c, const ContactKey& key) { return c.key < key; });
            if (at == contacts.end() || !(at->key == contact.key))
                contacts.insert(at, std::move(contact));
        }
    }
    near.clear();
}

namespace {

// The deepest point of a pair's closest-point test, touching only at a
// distance of 0 or less, as the step's contacts count them.
struct DeepestPoint final : btManifoldResult {
    bool touching = false;
    btScalar depth = 0;
    btVector3 pointOnB{0, 0, 0};
    btVector3 normalOnB{0, 1, 0};
    DeepestPoint(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3& normal, const btVector3& point,
                         btScalar distance) override {
        if (distance > 0 || (touching && distance >= depth)) return;
        touching = true;
        depth = distance;
        pointOnB = point;
        normalOnB = normal;
    }
};

}  // namespace

bool PhysicsWorld::TouchedAtLastStep(const Collider& a, const Collider& b, Contact& contact) {
    bool trigger = a.isTrigger || b.isTrigger;
    if (!trigger && a.kind == Collider::Kind::Static && b.kind == Collider::Kind::Static)
        return false;
    btTransform poseA = ToBullet(a.steppedOrigin, a.steppedRotation);
    btTransform poseB = ToBullet(b.steppedOrigin, b.steppedRotation);
    btCollisionObjectWrapper wrapA(nullptr, a.shape.get(), a.bulletBody.get(), poseA, -1, -1);
    btCollisionObjectWrapper wrapB(nullptr, b.shape.get(), b.bulletBody.get(), poseB, -1, -1);
    btCollisionAlgorithm* algorithm =
        dispatcher->findAlgorithm(&wrapA, &wrapB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    DeepestPoint result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, dynamicsWorld->getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
    if (!result.touching) return false;

    // As TouchingContact reads a manifold's point (A = a, B = b).
    btVector3 pointOnA = result.pointOnB + result.normalOnB * result.depth;
    glm::vec3 where = ToGlm((pointOnA + result.pointOnB) * 0.5f);
    auto velocityAt = [&where](const Collider& collider, const btTransform& pose) {
        if (collider.kind == Collider::Kind::Static) return glm::vec3(0.0f);
        glm::vec3 arm = where - ToGlm(pose.getOrigin());
        return collider.approachVelocity + glm::cross(collider.approachAngularVelocity, arm);
    };
    bool aIsLow = a.id < b.id;
    contact.trigger = trigger;
    contact.key = aIsLow ? ContactKey{a.id, b.id} : ContactKey{b.id, a.id};
    contact.low = Ref<Collider>(const_cast<Collider*>(aIsLow ? &a : &b));
    contact.high = Ref<Collider>(const_cast<Collider*>(aIsLow ? &b : &a));
    contact.point = where;
    glm::vec3 normalTowardsA = glm::normalize(ToGlm(result.normalOnB));
    contact.normalOnLow = aIsLow ? normalTowardsA : -normalTowardsA;
    glm::vec3 velocityA = velocityAt(a, poseA), velocityB = velocityAt(b, poseB);
    contact.velocityLow = aIsLow ? velocityA : velocityB;
    contact.velocityHigh = aIsLow ? velocityB : velocityA;
    return true;
}

void PhysicsWorld::DropRefusedPairs(Collider& collider) {
    btBroadphaseProxy* proxy = collider.bulletBody->getBroadphaseHandle();
    if (!proxy) return;
    btOverlappingPairCache& cache = *broadphase->getOverlappingPairCache();
    std::vector<btBroadphaseProxy*>& refused = proxyScratch;
    refused.clear();
    btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) continue;
        btBroadphaseProxy* other = pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy0;
        if (!pairFilter->needBroadphaseCollision(proxy, other)) refused.push_back(other);
    }
    // Their contacts end at the next step's diff; nobody hears the exits.
    for (btBroadphaseProxy* other : refused)
        cache.removeOverlappingPair(proxy, other, dispatcher.get());
    refused.clear();
}

void PhysicsWorld::RemoveFromBullet(Collider& collider) {
    dynamicsWorld->removeRigidBody(collider.bulletBody.get());
}

void PhysicsWorld::ConfigureBody(Collider& collider) {
    // Which body, if any, this collider carries.
    Rigidbody* rb = collider.GetSceneObject().GetComponent<Rigidbody>();
    Collider::Kind previousKind = collider.kind;
    Collider::Kind kind = Collider::Kind::Static;
    if (collider.body && collider.body != rb && collider.body->collider == &collider)
        collider.body->collider = nullptr;
    collider.body = nullptr;
    if (rb && rb->IsActiveAndEnabled()) {
        if (!rb->collider || rb->collider == &collider) {
            rb->collider = &collider;
            collider.body = rb;
            kind = rb->isKinematic ? Collider::Kind::Kinematic : Collider::Kind::Dynamic;
            if (kind == Collider::Kind::Dynamic && !collider.SupportsDynamic()) {
                Log::Warning("physics", "[{}] {} cannot be a dynamic body; it stays kinematic",
                             collider.GetSceneObject().Path(), TypeNameOf(collider));
                kind = Collider::Kind::Kinematic;
            }
        } else {
            kind = Collider::Kind::Kinematic;
            if (!collider.warnedExtra) {
                collider.warnedExtra = true;
                Log::Warning(
                    "physics",
                    "[{}] a Rigidbody drives one collider; this extra {} only follows the object",
                    collider.GetSceneObject().Path(), TypeNameOf(collider));
            }
        }
    } else if (rb && rb->collider == &collider) {
        rb->collider = nullptr;
    }
    collider.kind = kind;

    btRigidBody& body = *collider.bulletBody;
    const Transform& transform = collider.GetTransform();
    collider.syncedPosition = transform.Position();
    collider.syncedRotation = transform.Rotation();
    btTransform pose = ToBullet(
        collider.syncedPosition + collider.syncedRotation * (collider.center * collider.builtScale),
        collider.syncedRotation);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;

    if (kind == Collider::Kind::Dynamic) {
        // In place, a kinematic body switched to dynamic stays frozen: it must
        // be out of the world (it is here), get mass and inertia, and be
        // forced awake.
        float mass = rb->mass > 0.0f ? rb->mass : 1.0f;
        btVector3 inertia(0, 0, 0);
        collider.shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        float dt = scene.GetTime().fixedDeltaTime;
        body.setDamping(BulletDamping(rb->drag, dt), BulletDamping(rb->angularDrag, dt));
        if (previousKind != Collider::Kind::Dynamic) {
            // A body that turns dynamic starts at rest. What Bullet holds for
            // a kinematic body is the velocity it derived from the last step's
            // move, and that move may be a jump (carried to a new spot, a
            // ragdoll stood up again): inherited, it would launch the body,
            // at a speed that depends on how many steps ran since.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    } else {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= kind == Collider::Kind::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                   : btCollisionObject::CF_STATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        // A kinematic body that may sleep is added asleep and reports no
        // trigger enter; it must never deactivate.
        body.forceActivationState(kind == Collider::Kind::Kinematic ? DISABLE_DEACTIVATION
                                                                    : ACTIVE_TAG);
    }
}

void PhysicsWorld::ApplyGravity(Collider& collider) {
    btRigidBody& body = *collider.bulletBody;
    if (collider.kind != Collider::Kind::Dynamic) return;
    if (collider.body && collider.body->useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBullet(gravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// --- Joints -----------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& joint) {
    if (joint.registered) return;
    joint.world = this;
    joint.registered = true;
    jointsMayBuild = true;
    // Built at the next step: code that adds a joint sets its anchor and
    // connected body after AddComponent.
    joints.push_back(&joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (!joint.registered) return;
    DestroyConstraint(joint);
    std::erase(joints, &joint);
    joint.registered = false;
}

void PhysicsWorld::RebuildJoint(Joint& joint) {
    if (!joint.registered) return;
    DestroyConstraint(joint);
    jointsMayBuild = true;
}

void PhysicsWorld::TryBuildJoints() {
    // A joint waiting for its bodies is tried again only when a body or
    // joint came or changed, or its connected body is another one: a
    // crowd's ragdoll joints wait all through the standing characters' life.
    bool retry = jointsMayBuild;
    jointsMayBuild = false;
    for (Joint* joint : joints) {
        Rigidbody* connected = joint->connectedBody.Get();
        if (joint->inBullet) {
            if (connected == joint->builtWith) continue;
            // Tied to another body now: new frames from the current poses.
            DestroyConstraint(*joint);
            joint->framesReady = false;
        } else if (!retry && connected == joint->triedWith) {
            continue;
        }
        TryBuildJoint(*joint);
    }
}

bool PhysicsWorld::KeptOutPose(const Rigidbody& rb, btTransform& pose) const {
    if (!rb.IsActiveAndEnabled() || rb.DetectCollisions()) return false;
    for (const auto& component : rb.GetSceneObject().Components()) {
        auto* collider = dynamic_cast<const Collider*>(component.get());
        if (!collider || !collider->IsActiveAndEnabled() || collider->world != this) continue;
        // The pose it had when it went out (for a ragdoll, the authored one
        // it was spawned in), as a body in the world keeps the pose it was
        // added or last moved in until the step.
        pose = ToBullet(collider->syncedPosition +
                            collider->syncedRotation * (collider->center * collider->builtScale),
                        collider->syncedRotation);
        return true;
    }
    return false;
}

void PhysicsWorld::TryBuildJoint(Joint& joint) {
    if (joint.inBullet) return;
    Rigidbody* other = joint.connectedBody.Get();
    joint.triedWith = other;
    Rigidbody* own = joint.GetSceneObject().GetComponent<Rigidbody>();
    if (!own) return;
    // A connected body that was set and has since been destroyed: the joint
    // waits rather than silently pinning the part to the world.
    if (!other && joint.connectedBody.GetToken()) return;
    if (other == own) {
        Log::Error("physics",
                   "[{}] {}.connectedBody is its own body; set the body of the neighbouring part",
                   joint.GetSceneObject().Path(), TypeNameOf(joint));
        return;
    }
    auto inWorld = [](const Rigidbody& rb) { return rb.collider && rb.collider->inWorld; };
    if (!inWorld(*own) || (other && !inWorld(*other))) {
        // Bodies kept out of the world (a standing character's ragdoll)
        // still fix the frames at their first step, so the authored pose
        // stays the rest pose whenever they come in.
        btTransform poseA, poseB;
        if (!joint.framesReady && (inWorld(*own) || KeptOutPose(*own, poseA)) &&
            (!other || inWorld(*other) || KeptOutPose(*other, poseB))) {
            if (inWorld(*own)) poseA = own->collider->bulletBody->getWorldTransform();
            if (other && inWorld(*other)) poseB = other->collider->bulletBody->getWorldTransform();
            FixJointFrames(joint, poseA, other ? &poseB : nullptr);
        }
        return;
    }
    int idA = own->collider->id, idB = other ? other->collider->id : 0;
    if (joint.constraint) {
        // Kept from before its bodies left: back in as it was when the same
        // colliders carry them again (ids are never reused, so a body freed
        // meanwhile never matches).
        if (joint.builtWith == other && joint.builtIdA == idA && joint.builtIdB == idB) {
            dynamicsWorld->addConstraint(joint.constraint.get(), true);
            joint.inBullet = true;
            return;
        }
        bool otherBody = joint.builtWith != other;
        DestroyConstraint(joint);
        if (otherBody) joint.framesReady = false;
    }
    btRigidBody& bodyA = *own->collider->bulletBody;
    btRigidBody* bodyB = other ? other->collider->bulletBody.get() : nullptr;

    if (!joint.framesReady)
        FixJointFrames(joint, bodyA.getWorldTransform(),
                       bodyB ? &bodyB->getWorldTransform() : nullptr);
    btTransform frameA = ToBullet(joint.framePositionA, joint.frameRotationA);
    btTransform frameB = ToBullet(joint.framePositionB, joint.frameRotationB);
    joint.constraint = joint.CreateConstraint(bodyA, bodyB, frameA, frameB);
    if (!joint.constraint) return;
    joint.builtA = &bodyA;
    joint.builtB = bodyB;
    joint.builtWith = other;
    joint.builtIdA = idA;
    joint.builtIdB = idB;
    dynamicsWorld->addConstraint(joint.constraint.get(), true);
    joint.inBullet = true;
}

void PhysicsWorld::FixJointFrames(Joint& joint, const btTransform& poseA,
                                  const btTransform* poseB) {
    const Transform& t = joint.GetTransform();
    btTransform world =
        ToBullet(t.TransformPoint(joint.anchor), t.Rotation() * joint.LocalFrameRotation());
    btTransform frameA = poseA.inverse() * world;
    btTransform frameB = poseB ? poseB->inverse() * world : world;
    joint.framePositionA = ToGlm(frameA.getOrigin());
    joint.frameRotationA = ToGlm(frameA.getRotation());
    joint.framePositionB = ToGlm(frameB.getOrigin());
    joint.frameRotationB = ToGlm(frameB.getRotation());
    joint.framesReady = true;
}

void PhysicsWorld::DestroyConstraint(Joint& joint) {
    if (!joint.constraint) return;
    if (joint.inBullet) dynamicsWorld->removeConstraint(joint.constraint.get());
    joint.constraint.reset();
    joint.inBullet = false;
    joint.builtA = joint.builtB = nullptr;
    joint.builtWith = nullptr;
    joint.builtIdA = joint.builtIdB = 0;
}

void PhysicsWorld::ParkConstraint(Joint& joint) {
    if (!joint.inBullet) return;
    dynamicsWorld->removeConstraint(joint.constraint.get());
    joint.inBullet = false;
    jointsMayBuild = true;
}

void PhysicsWorld::DetachJoints(btRigidBody& body) {
    std::vector<Joint*>& detached = detachedScratch;
    detached.clear();
    for (Joint* joint : joints) {
        if (!joint->inBullet || (joint->builtA != &body && joint->builtB != &body)) continue;
        dynamicsWorld->removeConstraint(joint->constraint.get());
        joint->inBullet = false;
        detached.push_back(joint);
    }
}

void PhysicsWorld::ReattachJoints() {
    for (Joint* joint : detachedScratch) {
        if (!joint->constraint || joint->inBullet) continue;
        dynamicsWorld->addConstraint(joint->constraint.get(), true);
        joint->inBullet = true;
    }
}

// --- The step ---------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    PushTransforms(false);
}

void PhysicsWorld::PushTransforms(bool stepping) {
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        Collider& collider = *colliders[i];
        // Components join at the end of their object's list or leave it: a
        // list of another length or with another last entry may hear other
        // contacts.
        const auto& components = collider.GetSceneObject().Components();
        if (stepping && (components.size() != collider.heardComponentCount ||
                         components.back().get() != collider.heardLastComponent)) {
            if (ReadListeners(collider)) {
                // Someone on the object hears more now: the pairs left out
                // so far are made again (open contacts stay open).
                ReaddCollider(collider);
            } else {
                MarkPairFlags(collider);
            }
        }
        const Transform& transform = collider.GetTransform();
        // Nothing on the object or above it changed since the last look:
        // its pose and scale are the ones already compared (and whatever
        // re-inserted the body since took them from the transform too).
        const std::uint64_t stamp = transform.WorldStamp();
        if (stamp == collider.syncedStamp) continue;
        bool resized = false;
        glm::vec3 scale = transform.LossyScale();
        // A push between steps (before a query) moves the body but leaves a
        // new scale to the step: the stamp is kept only once both are done.
        if (stepping || NearlyEqual(scale, collider.builtScale)) collider.syncedStamp = stamp;
        if (stepping) {
            if (!NearlyEqual(scale, collider.builtScale)) {
                // A scale tween (a ball growing) changes the shape every
                // step: resized in place it keeps its place in Bullet and
                // its pairs; a shape that cannot be resized is built anew.
                if (!ResizeInPlace(collider, scale)) {
                    RebuildShape(collider);  // re-inserts at the current pose
                    continue;
                }
                resized = true;
            }
        }
        glm::vec3 position = transform.Position();
        glm::quat rotation = transform.Rotation();
        if (!resized && position == collider.syncedPosition && rotation == collider.syncedRotation)
            continue;
        collider.syncedPosition = position;
        collider.syncedRotation = rotation;
        btRigidBody& body = *collider.bulletBody;
        btTransform pose =
            ToBullet(position + rotation * (collider.center * collider.builtScale), rotation);
        body.setWorldTransform(pose);
        if (collider.kind == Collider::Kind::Kinematic) {
            // The interpolation pose stays where the last step left it: Bullet
            // takes the kinematic velocity from the difference.
        } else {
            // A static collider has no velocity; a dynamic one was teleported.
            body.setInterpolationWorldTransform(pose);
            if (collider.kind == Collider::Kind::Dynamic) body.activate(true);
        }
        // The step itself updates the bounds of every awake moving body
        // (kinematic ones never sleep, a teleported one was just woken);
        // static ones only here, when they were moved.
        if (!stepping || collider.kind == Collider::Kind::Static)
            dynamicsWorld->updateSingleAabb(&body);
    }
}

bool PhysicsWorld::ResizeInPlace(Collider& collider, const glm::vec3& scale) {
    if (!collider.ResizeShape(*collider.shape, scale)) return false;
    collider.builtScale = scale;
    btRigidBody& body = *collider.bulletBody;
    if (collider.kind == Collider::Kind::Dynamic) {
        btVector3 inertia(0, 0, 0);
        collider.shape->calculateLocalInertia(body.getMass(), inertia);
        body.setMassProps(body.getMass(), inertia);
        body.updateInertiaTensor();
        body.activate(true);
    }
    // Bullet's contact points of its pairs were taken on the old surface and
    // would stay: the pairs keep their place but measure again.
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    // The pose (its centre offset scales too) and bounds follow in the push.
    return true;
}

void PhysicsWorld::ApplyPendingAccelerations(float dt) {
    for (Collider* collider : colliders) {
        Rigidbody* rb = collider->body;
        if (!rb || collider->kind != Collider::Kind::Dynamic) continue;
        if (rb->pendingAcceleration == glm::vec3(0.0f) &&
            rb->pendingAngularAcceleration == glm::vec3(0.0f))
            continue;
        btRigidBody& body = *collider->bulletBody;
        body.setLinearVelocity(body.getLinearVelocity() + ToBullet(rb->pendingAcceleration * dt));
        body.setAngularVelocity(body.getAngularVelocity() +
                                ToBullet(rb->pendingAngularAcceleration * dt));
        body.activate(true);
        rb->pendingAcceleration = glm::vec3(0.0f);
        rb->pendingAngularAcceleration = glm::vec3(0.0f);
    }
}

void PhysicsWorld::WriteBackDynamicPoses() {
    // Parents first: writing a parent's world pose moves its children, so a
    // child written before its parent would end up displaced.
    std::vector<std::pair<int, Collider*>>& moving = movingScratch;
    moving.clear();
    for (Collider* collider : colliders)
        if (collider->kind == Collider::Kind::Dynamic && collider->bulletBody->isActive())
            moving.emplace_back(Depth(collider->GetSceneObject()), collider);
    // Bodies at one depth are never each other's ancestors, so their order
    // does not matter; ids break the tie so that no stable sort (and its
    // buffer) is needed.
    std::sort(moving.begin(), moving.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    for (auto& [depth, collider] : moving) {
        const btTransform& pose = collider->bulletBody->getWorldTransform();
        glm::quat rotation = ToGlm(pose.getRotation());
        glm::vec3 position =
            ToGlm(pose.getOrigin()) - rotation * (collider->center * collider->builtScale);
        collider->GetTransform().SetPositionAndRotation(position, rotation);
    }
    // Read back what the transforms now hold, so that only a move by someone
    // else counts as a teleport at the next step.
    for (auto& [depth, collider] : moving) {
        const Transform& transform = collider->GetTransform();
        collider->syncedPosition = transform.Position();
        collider->syncedRotation = transform.Rotation();
        collider->syncedStamp = transform.WorldStamp();
    }
}

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) {
    TryBuildJoints();
    PushTransforms(true);
    ApplyPendingAccelerations(fixedDeltaTime);
    for (Collider* collider : colliders) {
        const btRigidBody& body = *collider->bulletBody;
        collider->approachVelocity = ToGlm(body.getLinearVelocity());
        collider->approachAngularVelocity = ToGlm(body.getAngularVelocity());
        // The pose this step's contacts are found at.
        collider->steppedOrigin = ToGlm(body.getWorldTransform().getOrigin());
        collider->steppedRotation = ToGlm(body.getWorldTransform().getRotation());
    }
    dynamicsWorld->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    ++stepCount;
    WriteBackDynamicPoses();
    CollectContacts(touchingScratch);
    DiffContacts(touchingScratch);
}

// --- Contacts ---------------------------------------------------------------

void PhysicsWorld::CollectContacts(std::vector<Contact>& touching) const {
    // Bullet keeps one manifold per touching pair and no history of enters
    // and exits, so we take the set of touching pairs each step and diff it.
    // The touching manifolds are sorted by key first, then the contacts are
    // filled in that order: the same comparisons give the same order (and
    // keep the same one of two manifolds of a pair) as sorting the contacts.
    auto& found = touchingManifolds;
    found.clear();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(i);
        TouchingManifold entry{{}, &manifold, -1};
        if (TouchingPoint(manifold, entry.key, entry.deepest)) found.push_back(entry);
    }
    std::sort(found.begin(), found.end(),
              [](const TouchingManifold& x, const TouchingManifold& y) { return x.key < y.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const TouchingManifold& x, const TouchingManifold& y) {
                                return x.key == y.key;
                            }),
                found.end());
    touching.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        FillContact(*found[i].manifold, found[i].deepest, touching[i]);
}

bool PhysicsWorld::TouchingContact(const btPersistentManifold& manifold, Contact& contact) const {
    int deepest = -1;
    if (!TouchingPoint(manifold, contact.key, deepest)) return false;
    FillContact(manifold, deepest, contact);
    return true;
}

bool PhysicsWorld::TouchingPoint(const btPersistentManifold& manifold, ContactKey& key,
                                 int& deepest) const {
    auto* a = static_cast<Collider*>(manifold.getBody0()->getUserPointer());
    auto* b = static_cast<Collider*>(manifold.getBody1()->getUserPointer());
    if (!a || !b || a == b) return false;
    bool trigger = a->isTrigger || b->isTrigger;
    if (!trigger && a->kind == Collider::Kind::Static && b->kind == Collider::Kind::Static)
        return false;
    // Bullet keeps near misses at a small positive distance: those don't
    // touch. But its solver stops a solid impact before the shapes
    // overlap, so a point it pushed on touches too; otherwise the enter
    // would come a step after the bounce.
    deepest = -1;
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
        const btManifoldPoint& candidate = manifold.getContactPoint(p);
        bool touches =
            candidate.getDistance() <= 0.0f || (!trigger && candidate.getAppliedImpulse() > 0.0f);
        if (touches && (deepest < 0 ||
                        candidate.getDistance() < manifold.getContactPoint(deepest).getDistance()))
            deepest = p;
    }
    if (deepest < 0) return false;
    key = a->id < b->id ? ContactKey{a->id, b->id} : ContactKey{b->id, a->id};
    return true;
}

void PhysicsWorld::FillContact(const btPersistentManifold& manifold, int deepest,
                               Contact& contact) const {
    auto velocityAt = [](const Collider& collider, const btVector3& point) {
        if (collider.kind == Collider::Kind::Static) return glm::vec3(0.0f);
        glm::vec3 arm = ToGlm(point - collider.bulletBody->getCenterOfMassPosition());
        return collider.approachVelocity + glm::cross(collider.approachAngularVelocity, arm);
    };
    auto* a = static_cast<Collider*>(manifold.getBody0()->getUserPointer());
    auto* b = static_cast<Collider*>(manifold.getBody1()->getUserPointer());
    const btManifoldPoint& point = manifold.getContactPoint(deepest);
    btVector3 where = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
    bool aIsLow = a->id < b->id;
    contact.trigger = a->isTrigger || b->isTrigger;
    contact.key = aIsLow ? ContactKey{a->id, b->id} : ContactKey{b->id, a->id};
    contact.low = Ref<Collider>(aIsLow ? a : b);
    contact.high = Ref<Collider>(aIsLow ? b : a);
    contact.point = ToGlm(where);
    // Bullet's normal lies on B and points towards A.
    glm::vec3 normalTowardsA = glm::normalize(ToGlm(point.m_normalWorldOnB));
    contact.normalOnLow = aIsLow ? normalTowardsA : -normalTowardsA;
    glm::vec3 velocityA = velocityAt(*a, where), velocityB = velocityAt(*b, where);
    contact.velocityLow = aIsLow ? velocityA : velocityB;
    contact.velocityHigh = aIsLow ? velocityB : velocityA;
}

void PhysicsWorld::DiffContacts(std::vector<Contact>& touching) {
    auto exitOf = [](const Contact& c) {
        return ContactEvent{EventKind::Exit, c, c.low.Get(), c.high.Get()};
    };
    auto enterOf = [](const Contact& c) {
        return ContactEvent{EventKind::Enter, c, c.low.Get(), c.high.Get()};
    };
    std::size_t i = 0, j = 0;
    while (i < contacts.size() || j < touching.size()) {
        if (j == touching.size() || (i < contacts.size() && contacts[i].key < touching[j].key)) {
            if (contacts[i].low && contacts[i].high) pendingEvents.push_back(exitOf(contacts[i]));
            ++i;
        } else if (i == contacts.size() || touching[j].key < contacts[i].key) {
            pendingEvents.push_back(enterOf(touching[j]));
            ++j;
        } else {
            // Still touching; a pair that turned from trigger to solid (or
            // back) ends as one kind and starts as the other.
            if (contacts[i].trigger != touching[j].trigger) {
                pendingEvents.push_back(exitOf(contacts[i]));
                pendingEvents.push_back(enterOf(touching[j]));
            }
            ++i;
            ++j;
        }
    }
    // Swapped, not moved: both buffers keep their capacity for the next
    // step. The old set's references are let go now.
    contacts.swap(touching);
    touching.clear();
    DeliverEvents();
}

void PhysicsWorld::CloseContactsOf(Collider& collider) {
    int id = collider.id;
    auto involves = [id](const ContactKey& key) { return key.low == id || key.high == id; };
    // Enters still waiting to be delivered were never announced: drop them,
    // and their pairs close without an exit.
    std::vector<ContactKey>& unannounced = unannouncedScratch;
    unannounced.clear();
    std::size_t firstPending = delivering ? deliverIndex + 1 : 0;
    for (std::size_t i = firstPending; i < pendingEvents.size();) {
        if (pendingEvents[i].kind == EventKind::Enter && involves(pendingEvents[i].contact.key)) {
            unannounced.push_back(pendingEvents[i].contact.key);
            pendingEvents.erase(pendingEvents.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const Contact& contact : contacts) {
        if (!involves(contact.key)) continue;
        if (std::find(unannounced.begin(), unannounced.end(), contact.key) != unannounced.end())
            continue;
        pendingEvents.push_back(
            ContactEvent{EventKind::Exit, contact, contact.low.Get(), contact.high.Get()});
    }
    std::erase_if(contacts, [&](const Contact& contact) { return involves(contact.key); });
    if (scene.IsShuttingDown()) {
        // The scene is tearing down: nobody is left to tell.
        if (!delivering) pendingEvents.clear();
        return;
    }
    DeliverEvents();
}

void PhysicsWorld::DeliverEvents() {
    // Handlers may destroy colliders, whose exits join this queue: one walk
    // at a time, in order, never re-entrantly.
    if (delivering) return;
    delivering = true;
    for (deliverIndex = 0; deliverIndex < pendingEvents.size(); ++deliverIndex) {
        ContactEvent event = pendingEvents[deliverIndex];
        if (scene.IsShuttingDown()) break;
        Deliver(event);
    }
    pendingEvents.clear();
    deliverIndex = 0;
    delivering = false;
}

void PhysicsWorld::Deliver(const ContactEvent& event) {
    const Contact& contact = event.contact;
    bool enter = event.kind == EventKind::Enter;
    auto notify = [&](Collider* receiver, const Ref<Collider>& receiverRef, Collider* other,
                      const Ref<Collider>& otherRef, bool receiverIsLow) {
        if (!receiverRef) return;
        std::vector<Ref<Component>>& targets = targetsScratch;
        targets.clear();
        for (auto& component : receiver->GetSceneObject().Components())
            targets.emplace_back(component.get());
        Collision collision;
        if (!contact.trigger) {
            collision.collider = other;
            collision.rigidbody = otherRef ? other->AttachedRigidbody() : nullptr;
            collision.point = contact.point;
            collision.normal = receiverIsLow ? contact.normalOnLow : -contact.normalOnLow;
            collision.relativeVelocity = receiverIsLow ? contact.velocityHigh - contact.velocityLow
                                                       : contact.velocityLow - contact.velocityHigh;
        }
        for (const Ref<Component>& target : targets) {
            Component* component = target.Get();
            // Once begun, an event reaches both sides even if a handler
            // destroys the other collider meanwhile (its memory lives until
            // the end of the frame): every enter then has its exit.
            if (!component || !component->IsActiveAndEnabled()) continue;
            if (contact.trigger) {
                if (enter)
                    component->OnTriggerEnter(*other);
                else
                    component->OnTriggerExit(*other);
            } else {
                if (enter)
                    component->OnCollisionEnter(collision);
                else
                    component->OnCollisionExit(collision);
            }
        }
        targets.clear();
    };
    // An enter whose collider left before its turn was dropped with its
    // pair; this only guards colliders freed without leaving.
    if (enter && (!contact.low || !contact.high)) return;
    notify(event.low, contact.low, event.high, contact.high, true);
    notify(event.high, contact.high, event.low, contact.low, false);
}

// --- Census -----------------------------------------------------------------

namespace {

std::string SideOf(const btCollisionObject& object) {
    const auto* collider = static_cast<const Collider*>(object.getUserPointer());
    std::string side = object.isStaticObject()      ? "static "
                       : object.isKinematicObject() ? "kinematic "
                                                    : "dynamic ";
    switch (object.getCollisionShape()->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            side += "box";
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            side += "sphere";
            break;
        case CAPSULE_SHAPE_PROXYTYPE:
            side += "capsule";
            break;
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE:
            side += "mesh";
            break;
        default:
            side += object.getCollisionShape()->getName();
            break;
    }
    if (collider && collider->IsTrigger()) side += " trigger";
    return side;
}

}  // namespace

std::vector<PhysicsWorld::PairCount> PhysicsWorld::CountPairs() const {
    std::vector<PairCount> counts;
    btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    btManifoldArray manifolds;
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& pair = pairs[i];
        std::string a = SideOf(*static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        std::string b = SideOf(*static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        std::string kinds = a < b ? a + " + " + b : b + " + " + a;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const PairCount& c) { return c.kinds == kinds; });
        if (it == counts.end()) it = counts.insert(counts.end(), PairCount{kinds});
        ++it->pairs;
        if (!pair.m_algorithm) continue;
        manifolds.resizeNoInitialize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        it->manifolds += manifolds.size();
        bool points = false, touches = false;
        for (int m = 0; m < manifolds.size(); ++m) {
            for (int p = 0; p < manifolds[m]->getNumContacts(); ++p) {
                points = true;
                touches = touches || manifolds[m]->getContactPoint(p).getDistance() <= 0.0f;
            }
        }
        it->withPoints += points;
        it->touching += touches;
    }
    std::sort(counts.begin(), counts.end(), [](const PairCount& x, const PairCount& y) {
        return x.pairs != y.pairs ? x.pairs > y.pairs : x.kinds < y.kinds;
    });
    return counts;
}

long long PhysicsWorld::StillTriggerPairsSkipped() const {
    return static_cast<const detail::PairDispatcher&>(*dispatcher).StillPairsSkipped();
}

// --- Queries ----------------------------------------------------------------

namespace {

bool QueryAccepts(const btBroadphaseProxy* proxy, std::uint32_t layerMask) {
    if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask) == 0) return false;
    // Triggers are volumes for events, never something a query hits.
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->hasContactResponse();
}

// The stock callback tests its own group against the object's mask, which
// hides objects whose mask lacks bit 0; we test the object's layer instead.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t layerMask;
    const SceneObject* leaveOut;
    ClosestRay(const btVector3& from, const btVector3& to, std::uint32_t mask,
               const SceneObject* skip = nullptr)
        : ClosestRayResultCallback(from, to), layerMask(mask), leaveOut(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!QueryAccepts(proxy, layerMask)) return false;
        if (!leaveOut) return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* collider = static_cast<const Collider*>(object->getUserPointer());
        return !collider || &collider->GetSceneObject() != leaveOut;
    }
};

struct SphereOverlap : btCollisionWorld::ContactResultCallback {
    std::uint32_t layerMask;
    const btCollisionObject* query;
    std::vector<Collider*>& found;
    SphereOverlap(std::uint32_t mask, const btCollisionObject* self, std::vector<Collider*>& list)
        : layerMask(mask), query(self), found(list) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != query && QueryAccepts(proxy, layerMask);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Near misses come with a small positive distance.
        if (point.getDistance() > 0.0f) return 0.0f;
        const btCollisionObject* other =
            a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
        // A mesh reports a point per triangle: the same collider again
        // would only grow the list that is made unique afterwards.
        auto* collider = static_cast<Collider*>(other->getUserPointer());
        if (collider && (found.empty() || found.back() != collider)) found.push_back(collider);
        return 0.0f;
    }
};

// Bullet's ray test through the broadphase, with spheres and capsules met in
// closed form: Bullet casts a point at them by an iterative search that
// stops once within about a centimetre, at several times the cost. Other
// shapes, and a ray that starts inside a sphere or capsule, go through
// Bullet's own test of the one object.
struct ClosedFormRay final : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromPose, toPose;
    btCollisionWorld::RayResultCallback& result;

    ClosedFormRay(const btVector3& rayFrom, const btVector3& rayTo,
                  btCollisionWorld::RayResultCallback& callback)
        : from(rayFrom),
          to(rayTo),
          fromPose(btQuaternion::getIdentity(), rayFrom),
          toPose(btQuaternion::getIdentity(), rayTo),
          result(callback) {
        // The broadphase's walk, set up as Bullet's own ray test sets it.
        btVector3 direction = (rayTo - rayFrom).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(rayTo - rayFrom);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        btScalar fraction = 1;
        btVector3 normal;
        bool entered = false;
        switch (shape->getShapeType()) {
            case SPHERE_SHAPE_PROXYTYPE: {
                btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
                if ((from - pose.getOrigin()).length2() <= radius * radius) break;
                entered = detail::RayEntersSphere(from, to - from, pose.getOrigin(), radius,
                                                  fraction, normal);
                if (!entered) return true;
                break;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                btVector3 half(0, 0, 0);
                half[capsule->getUpAxis()] = capsule->getHalfHeight();
                btVector3 p = pose(-half), q = pose(half);
                btScalar radius = capsule->getRadius();
                if ((from - detail::ClosestOnSegment(from, p, q)).length2() <= radius * radius)
                    break;
                entered = detail::RayEntersCapsule(from, to - from, p, q, radius, fraction, normal);
                if (!entered) return true;
                break;
            }
            default:
                break;
        }
        if (!entered) {
            btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, pose, result);
            return true;
        }
        if (fraction < result.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult hit(object, nullptr, normal, fraction);
            result.addSingleResult(hit, true);
        }
        return true;
    }
};

void RayTest(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
    ClosedFormRay ray(from, to, result);
    broadphase.rayTest(from, to, ray);
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit) {
    float length = glm::length(direction);
    if (!(maxDistance > 0.0f) || !(length > 0.0f) || !Finite(origin) || !Finite(direction))
        return false;
    SyncTransforms();
    glm::vec3 unit = direction / length;
    float distance = std::min(maxDistance, MaxRayDistance);
    btVector3 from = ToBullet(origin), to = ToBullet(origin + unit * distance);
    ClosestRay callback(from, to, layerMask);
    RayTest(*broadphase, from, to, callback);
    if (!callback.hasHit()) return false;
    hit.collider = static_cast<Collider*>(callback.m_collisionObject->getUserPointer());
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
    // Triangles are hit from behind too; the normal faces the ray either way.
    if (glm::dot(hit.normal, unit) > 0.0f) hit.normal = -hit.normal;
    hit.distance = callback.m_closestHitFraction * distance;
    return hit.collider != nullptr;
}

int PhysicsWorld::RaycastEach(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                              float maxDistance, std::uint32_t layerMask,
                              std::vector<RaycastHit>& hits) {
    return RaycastEach(origin, directions, maxDistance, layerMask, nullptr, hits);
}

int PhysicsWorld::RaycastEach(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                              float maxDistance, std::uint32_t layerMask,
                              const SceneObject* leaveOut, std::vector<RaycastHit>& hits) {
    hits.assign(directions.size(), RaycastHit{});
    if (!(maxDistance > 0.0f) || !Finite(origin)) return 0;
    SyncTransforms();
    float distance = std::min(maxDistance, MaxRayDistance);
    int hitCount = 0;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        // What Raycast does for one ray, without pushing the poses again.
        const glm::vec3& direction = directions[i];
        float length = glm::length(direction);
        if (!(length > 0.0f) || !Finite(direction)) continue;
        glm::vec3 unit = direction / length;
        btVector3 from = ToBullet(origin), to = ToBullet(origin + unit * distance);
        ClosestRay callback(from, to, layerMask, leaveOut);
        RayTest(*broadphase, from, to, callback);
        if (!callback.hasHit()) continue;
        auto* collider = static_cast<Collider*>(callback.m_collisionObject->getUserPointer());
        if (!collider) continue;
        RaycastHit& hit = hits[i];
        hit.collider = collider;
        hit.point = ToGlm(callback.m_hitPointWorld);
        hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
        if (glm::dot(hit.normal, unit) > 0.0f) hit.normal = -hit.normal;
        hit.distance = callback.m_closestHitFraction * distance;
        ++hitCount;
    }
    return hitCount;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   std::uint32_t layerMask) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, found, layerMask);
    return found;
}

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                 std::vector<Collider*>& found, std::uint32_t layerMask) {
    found.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !Finite(center)) return;
    SyncTransforms();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    SphereOverlap callback(layerMask, &query, found);
    dynamicsWorld->contactTest(&query, callback);
    std::sort(found.begin(), found.end(),
              [](const Collider* a, const Collider* b) { return a->Id() < b->Id(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

// --- Collision and RaycastHit -----------------------------------------------

Transform& Collision::GetTransform() const {
    assert(collider && "Collision::GetTransform: no collider");
    return collider->GetTransform();
}

Transform& RaycastHit::GetTransform() const {
    assert(collider && "RaycastHit::GetTransform: no collider (the ray hit nothing)");
    return collider->GetTransform();
}

}  // namespace Platform
