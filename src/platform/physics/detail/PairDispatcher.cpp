#include "platform/physics/detail/PairDispatcher.h"

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/physics/detail/ClosestPoints.h"

namespace Platform::detail {

namespace {

bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

bool IsTrigger(const btCollisionObjectWrapper& side) {
    return !side.getCollisionObject()->hasContactResponse();
}

// The pair of two whole objects, not a part of one (a mesh's triangle, a
// compound's child): only those have a pose of their own to compare.
bool WholeObject(const btCollisionObjectWrapper& side) {
    return side.getCollisionShape() == side.getCollisionObject()->getCollisionShape();
}

// The point of a shape's core (the shape less its margin) closest to
// `point`, world space, for the cores a sphere is measured against in
// closed form: a sphere's centre, a capsule's segment, a box. False for
// other shapes.
bool ClosestOnCore(const btCollisionShape& shape, const btTransform& pose, const btVector3& point,
                   btVector3& closest) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            closest = pose.getOrigin();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 axis = pose.getBasis().getColumn(capsule.getUpAxis());
            btScalar along = btClamped(axis.dot(point - pose.getOrigin()), -capsule.getHalfHeight(),
                                       capsule.getHalfHeight());
            closest = pose.getOrigin() + axis * along;
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3& half =
                static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
            btVector3 local = pose.invXform(point);
            for (int i = 0; i < 3; ++i) local[i] = btClamped(local[i], -half[i], half[i]);
            closest = pose(local);
            return true;
        }
        default:
            return false;
    }
}

// The shapes and poses a pair was last measured at.
class LastMeasure {
public:
    // True while neither side moved or changed its shape since the last
    // measure; otherwise the sides' shapes and poses now become the last
    // measure (the caller measures them) and it is false.
    bool Unchanged(const btCollisionObjectWrapper& body0, const btCollisionObjectWrapper& body1) {
        if (Same(body0, body1)) return true;
        Record(body0, body1);
        return false;
    }

    // Whether neither side moved or changed its shape since the last measure.
    bool Same(const btCollisionObjectWrapper& body0, const btCollisionObjectWrapper& body1) const {
        return SameShapes(body0, body1) && SamePose(body0.getWorldTransform(), measuredPose0) &&
               SamePose(body1.getWorldTransform(), measuredPose1);
    }

    // The sides' shapes and poses become the last measure.
    void Record(const btCollisionObjectWrapper& body0, const btCollisionObjectWrapper& body1) {
        measured = true;
        shape0 = body0.getCollisionShape();
        shape1 = body1.getCollisionShape();
        measuredPose0 = body0.getWorldTransform();
        measuredPose1 = body1.getWorldTransform();
    }

    bool SameShapes(const btCollisionObjectWrapper& body0,
                    const btCollisionObjectWrapper& body1) const {
        return measured && shape0 == body0.getCollisionShape() &&
               shape1 == body1.getCollisionShape();
    }

    // How far, at most, the two shapes have moved towards or away from
    // each other since the last measure: no point of one core has come
    // nearer to or gone further from any point of the other than this. The
    // shapes must be the ones measured (Unchanged said false for nothing
    // but a move); `reach0` and `reach1` are how far their cores reach from
    // their origins.
    btScalar MovedAtMost(const btCollisionObjectWrapper& body0,
                         const btCollisionObjectWrapper& body1, btScalar reach0,
                         btScalar reach1) const {
        const btTransform& pose0 = body0.getWorldTransform();
        const btTransform& pose1 = body1.getWorldTransform();
        btVector3 shift = (pose0.getOrigin() - measuredPose0.getOrigin()) -
                          (pose1.getOrigin() - measuredPose1.getOrigin());
        return shift.length() + Turn(pose0.getBasis(), measuredPose0.getBasis()) * reach0 +
               Turn(pose1.getBasis(), measuredPose1.getBasis()) * reach1;
    }

private:
    // A bound on how far a turn from `before` to `after` carries a point at
    // a unit's distance from the origin: the size (Frobenius norm) of the
    // difference of the two rotations, never less than the largest move.
    static btScalar Turn(const btMatrix3x3& after, const btMatrix3x3& before) {
        btScalar sum = 0;
        for (int row = 0; row < 3; ++row) sum += (after[row] - before[row]).length2();
        return btSqrt(sum);
    }

    const btCollisionShape* shape0 = nullptr;
    const btCollisionShape* shape1 = nullptr;
    btTransform measuredPose0, measuredPose1;
    bool measured = false;
};

// How far a convex shape's core (the shape less its margin) reaches from
// its origin; negative for shapes not measured so.
btScalar CoreReach(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return 0;
        case CAPSULE_SHAPE_PROXYTYPE:
            return static_cast<const btCapsuleShape&>(shape).getHalfHeight();
        case BOX_SHAPE_PROXYTYPE:
            return static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin().length();
        default:
            return -1;
    }
}

}  // namespace

// Bullet's algorithm for a trigger pair, run only when a side moved.
class StillTriggerPair final : public btCollisionAlgorithm {
public:
    StillTriggerPair(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner)
        : btCollisionAlgorithm(info), inner(inner) {}
    ~StillTriggerPair() override {
        inner->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(inner);
    }
    StillTriggerPair(const StillTriggerPair&) = delete;
    StillTriggerPair& operator=(const StillTriggerPair&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override {
        if (last.Unchanged(*body0Wrap, *body1Wrap)) {
            ++static_cast<PairDispatcher*>(m_dispatcher)->stillPairsSkipped;
            return;
        }
        inner->processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
    }
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo,
                                   btManifoldResult* resultOut) override {
        return inner->calculateTimeOfImpact(body0, body1, dispatchInfo, resultOut);
    }
    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        inner->getAllContactManifolds(manifoldArray);
    }

private:
    btCollisionAlgorithm* inner;
    LastMeasure last;
};

// A trigger pair of two convex shapes: overlapping or not at the poses of
// the step, from the distance of the shapes' cores (GJK) against their
// margins, with no penetration depth searched for. Its manifold holds one
// point while they overlap (at a distance of 0 or less) and none otherwise,
// measured again only when a side moved.
class TriggerOverlap final : public btCollisionAlgorithm {
public:
    TriggerOverlap(const btCollisionAlgorithmConstructionInfo& info,
                   const btCollisionObjectWrapper& body0, const btCollisionObjectWrapper& body1)
        : btCollisionAlgorithm(info),
          manifold(m_dispatcher->getNewManifold(body0.getCollisionObject(),
                                                body1.getCollisionObject())) {}
    ~TriggerOverlap() override { m_dispatcher->releaseManifold(manifold); }
    TriggerOverlap(const TriggerOverlap&) = delete;
    TriggerOverlap& operator=(const TriggerOverlap&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo&,
                          btManifoldResult*) override {
        auto& dispatcher = *static_cast<PairDispatcher*>(m_dispatcher);
        if (last.Same(*body0Wrap, *body1Wrap)) {
            ++dispatcher.stillPairsSkipped;
            return;
        }
        // Sides that moved less than the last measure's gap (or depth)
        // since cannot have met (or parted): the answer stands, and the
        // next moves are counted from the poses it was measured at.
        if (leeway > 0 && last.SameShapes(*body0Wrap, *body1Wrap) &&
            last.MovedAtMost(*body0Wrap, *body1Wrap, reach0, reach1) < leeway) {
            ++dispatcher.gapPairsSkipped;
            return;
        }
        last.Record(*body0Wrap, *body1Wrap);
        const btTransform& pose0 = body0Wrap->getWorldTransform();
        const btTransform& pose1 = body1Wrap->getWorldTransform();
        const btCollisionShape* shape0 = body0Wrap->getCollisionShape();
        const btCollisionShape* shape1 = body1Wrap->getCollisionShape();

        const auto* convex0 = static_cast<const btConvexShape*>(shape0);
        const auto* convex1 = static_cast<const btConvexShape*>(shape1);
        btScalar margins = convex0->getMargin() + convex1->getMargin();
        btVector3 onA = (pose0.getOrigin() + pose1.getOrigin()) * btScalar(0.5);
        btVector3 onB = onA;
        btVector3 normal(0, 1, 0);
        btScalar distance = -margins;
        // The closest points of the two cores: in closed form for a sphere
        // (a ball) against a sphere, capsule or box, else by GJK.
        btVector3 core0, core1;
        bool found = false;
        if (shape0->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
            ClosestOnCore(*shape1, pose1, pose0.getOrigin(), core1)) {
            core0 = pose0.getOrigin();
            found = true;
        } else if (shape1->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
                   ClosestOnCore(*shape0, pose0, pose1.getOrigin(), core0)) {
            core1 = pose1.getOrigin();
            found = true;
        } else {
            btGjkEpaSolver2::sResults result;
            btVector3 guess = pose1.getOrigin() - pose0.getOrigin();
            if (guess.fuzzyZero()) guess.setValue(0, 1, 0);
            if (btGjkEpaSolver2::Distance(convex0, pose0, convex1, pose1, guess, result)) {
                core0 = result.witnesses[0];
                core1 = result.witnesses[1];
                found = true;
            }
        }
        if (found) {
            // Cores that meet (a centre inside a box) overlap by the margins.
            btVector3 between = core0 - core1;
            btScalar apart = between.length();
            distance = apart - margins;
            if (apart > SIMD_EPSILON) normal = between / apart;
            onA = core0 - normal * convex0->getMargin();
            onB = core1 + normal * convex1->getMargin();
        }
        // A margin for rounding: the measure is good to far less.
        reach0 = CoreReach(*shape0);
        reach1 = CoreReach(*shape1);
        leeway = reach0 >= 0 && reach1 >= 0 && found
                     ? btFabs(distance) - btScalar(1e-4) * (1 + btFabs(distance))
                     : 0;
        manifold->setBodies(body0Wrap->getCollisionObject(), body1Wrap->getCollisionObject());
        manifold->clearManifold();
        if (distance > 0) return;
        btManifoldPoint point(pose0.invXform(onA), pose1.invXform(onB), normal, distance);
        point.m_positionWorldOnA = onA;
        point.m_positionWorldOnB = onB;
        manifold->addManifoldPoint(point);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        manifoldArray.push_back(manifold);
    }

private:
    btPersistentManifold* manifold;
    LastMeasure last;
    // How far the sides may move before the answer could change (0: measure
    // at the next step), and how far their cores reach from their origins.
    btScalar leeway = 0;
    btScalar reach0 = 0, reach1 = 0;
};

// A capsule against a triangle mesh (a fallen ragdoll's bone on the level):
// Bullet's own algorithm for a convex shape against a mesh, except that the
// closest points of the capsule's core and each triangle it reaches are
// found in closed form instead of by GJK. Where the core meets a triangle
// or comes within a small part of the radius of it (a bone pushed deep into
// the floor), and for a triangle with no area, the triangle goes through
// Bullet's own search, as it would have.
class CapsuleMesh final : public btCollisionAlgorithm {
public:
    CapsuleMesh(const btCollisionAlgorithmConstructionInfo& info,
                const btCollisionObjectWrapper* body0Wrap,
                const btCollisionObjectWrapper* body1Wrap, bool swapped)
        : btCollisionAlgorithm(info),
          bullet(info.m_dispatcher1, body0Wrap, body1Wrap, swapped),
          swapped(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override {
        const btCollisionObjectWrapper* capsuleWrap = swapped ? body1Wrap : body0Wrap;
        const btCollisionObjectWrapper* meshWrap = swapped ? body0Wrap : body1Wrap;
        const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
        const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
        // As Bullet does: the capsule's bounds in the mesh's space choose
        // the triangles.
        resultOut->setPersistentManifold(bullet.m_manifoldPtr);
        bullet.setTimeStepAndCounters(mesh->getMargin(), dispatchInfo, capsuleWrap, meshWrap,
                                      resultOut);
        bullet.m_manifoldPtr->setBodies(capsuleWrap->getCollisionObject(),
                                        meshWrap->getCollisionObject());
        Triangles triangles(*this, *capsule, *capsuleWrap, *meshWrap, *mesh, *resultOut);
        const btVector3& lower = bullet.getAabbMin();
        const btVector3& upper = bullet.getAabbMax();
        if (!near.Covers(lower, upper)) near.Gather(*mesh, lower, upper);
        if (!near.Replay(*mesh, triangles)) mesh->processAllTriangles(&triangles, lower, upper);
        resultOut->refreshContactPoints();
        bullet.clearWrapperData();
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifoldArray) override {
        if (bullet.m_manifoldPtr) manifoldArray.push_back(bullet.m_manifoldPtr);
    }

private:
    class Triangles final : public btTriangleCallback {
    public:
        Triangles(CapsuleMesh& pair, const btCapsuleShape& capsule,
                  const btCollisionObjectWrapper& capsuleWrap,
                  const btCollisionObjectWrapper& meshWrap, const btConcaveShape& mesh,
                  btManifoldResult& result)
            : pair(pair),
              meshPose(meshWrap.getWorldTransform()),
              mesh(mesh),
              result(result),
              meshObject(meshWrap.getCollisionObject()),
              radius(capsule.getRadius()) {
            // The core in the mesh's space, where the triangles come.
            const btTransform inMesh =
                meshWrap.getWorldTransform().inverseTimes(capsuleWrap.getWorldTransform());
            btVector3 half(0, 0, 0);
            half[capsule.getUpAxis()] = capsule.getHalfHeight();
            top = inMesh(half);
            bottom = inMesh(-half);
            // Nearer than this, the closest points are left to Bullet's
            // search (which then also finds how deep the core went).
            nearest = std::max(btScalar(1e-3), radius * btScalar(0.1));
        }

        void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
            if (!TestTriangleAgainstAabb2(triangle, pair.bullet.getAabbMin(),
                                          pair.bullet.getAabbMax()))
                return;
            btVector3 onCore, onTriangle;
            if (!ClosestSegmentTriangle(bottom, top, triangle[0], triangle[1], triangle[2], onCore,
                                        onTriangle)) {
                pair.bullet.processTriangle(triangle, partId, triangleIndex);
                return;
            }
            const btVector3 between = onCore - onTriangle;
            const btScalar apart = between.length();
            if (apart < nearest) {
                pair.bullet.processTriangle(triangle, partId, triangleIndex);
                return;
            }
            // The triangle's margin is the mesh's; the capsule's is its
            // radius. The normal points from the triangle to the capsule,
            // the point lies on the triangle, as Bullet's search reports.
            const btScalar margin = mesh.getMargin();
            const btScalar depth = apart - radius - margin;
            if (depth > pair.bullet.m_manifoldPtr->getContactBreakingThreshold()) return;
            const btVector3 normal = meshPose.getBasis() * (between / apart);
            const btVector3 point = meshPose(onTriangle) + normal * margin;
            if (result.getBody0Internal() == meshObject)
                result.setShapeIdentifiersA(partId, triangleIndex);
            else
                result.setShapeIdentifiersB(partId, triangleIndex);
            result.addContactPoint(normal, point, depth);
        }

    private:
        CapsuleMesh& pair;
        const btTransform& meshPose;
        const btConcaveShape& mesh;
        btManifoldResult& result;
        const btCollisionObject* meshObject;
        btScalar radius;
        btScalar nearest;
        btVector3 top, bottom;
    };

    // The triangles near the capsule: those within a margin around its
    // bounds, gathered by one walk of the mesh's tree and kept, in the
    // tree's order, until the bounds leave that margin (a bone at rest
    // keeps its triangles for as long as it lies there). Each step's
    // triangles are then those of the list that meet the bounds: the ones
    // Bullet's walk would give, in the same order. A mesh of several parts
    // or of other number types, and more triangles than the list holds, are
    // walked every step.
    class NearTriangles {
    public:
        bool Covers(const btVector3& lower, const btVector3& upper) const {
            return gathered && lower.x() >= low.x() && lower.y() >= low.y() &&
                   lower.z() >= low.z() && upper.x() <= high.x() && upper.y() <= high.y() &&
                   upper.z() <= high.z();
        }

        void Gather(const btConcaveShape& shape, const btVector3& lower, const btVector3& upper) {
            const btVector3 margin(Margin, Margin, Margin);
            low = lower - margin;
            high = upper + margin;
            gathered = true;
            count = 0;
            fits = Readable(shape);
            if (!fits) return;
            Collect collect(*this);
            shape.processAllTriangles(&collect, low, high);
        }

        // Hands the kept triangles to `triangles`; false when there is no
        // list to replay.
        bool Replay(const btConcaveShape& shape, btTriangleCallback& triangles) const {
            if (!fits) return false;
            const MeshArrays arrays(shape);
            const btVector3& scaling = arrays.mesh.getScaling();
            for (int i = 0; i < count; ++i) {
                btVector3 triangle[3];
                for (int j = 2; j >= 0; --j) {
                    const unsigned char* face = arrays.indices + index[i] * arrays.indexStride;
                    unsigned int vertex = arrays.indexType == PHY_INTEGER
                                              ? reinterpret_cast<const unsigned int*>(face)[j]
                                              : reinterpret_cast<const unsigned short*>(face)[j];
                    const auto* point = reinterpret_cast<const float*>(
                        arrays.vertices + vertex * arrays.vertexStride);
                    triangle[j].setValue(point[0] * scaling.getX(), point[1] * scaling.getY(),
                                         point[2] * scaling.getZ());
                }
                triangles.processTriangle(triangle, 0, index[i]);
            }
            return true;
        }

    private:
        // The first part's corner and index arrays of a triangle mesh shape,
        // held locked for reading while the object lives.
        struct MeshArrays {
            const btStridingMeshInterface& mesh;
            const unsigned char* vertices = nullptr;
            const unsigned char* indices = nullptr;
            int vertexCount = 0, vertexStride = 0, indexStride = 0, faceCount = 0;
            PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;

            explicit MeshArrays(const btConcaveShape& shape)
                : mesh(*static_cast<const btBvhTriangleMeshShape&>(shape).getMeshInterface()) {
                mesh.getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType,
                                                      vertexStride, &indices, indexStride,
                                                      faceCount, indexType, 0);
            }
            ~MeshArrays() { mesh.unLockReadOnlyVertexBase(0); }
            MeshArrays(const MeshArrays&) = delete;
            MeshArrays& operator=(const MeshArrays&) = delete;
        };

        // How far around the capsule's bounds triangles are gathered, world
        // units: a bone moving at 5 m/s gathers again every step or so, one
        // lying still never.
        static constexpr btScalar Margin = btScalar(0.1);
        static constexpr int Room = 8;

        struct Collect final : btTriangleCallback {
            NearTriangles& list;
            explicit Collect(NearTriangles& into) : list(into) {}
            void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
                if (!list.fits || !TestTriangleAgainstAabb2(triangle, list.low, list.high)) return;
                if (partId != 0 || triangleIndex > 0xffff || list.count == Room) {
                    list.fits = false;
                    return;
                }
                list.index[list.count++] = static_cast<std::uint16_t>(triangleIndex);
            }
        };

        // One part of float corners and 32 or 16 bit indices (a level's
        // merged mesh), read as Bullet's tree walk reads it.
        static bool Readable(const btConcaveShape& shape) {
            if (shape.getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
            const btStridingMeshInterface& mesh =
                *static_cast<const btBvhTriangleMeshShape&>(shape).getMeshInterface();
            if (mesh.getNumSubParts() != 1) return false;
            const MeshArrays arrays(shape);
            return arrays.vertexType == PHY_FLOAT &&
                   (arrays.indexType == PHY_INTEGER || arrays.indexType == PHY_SHORT);
        }

        btVector3 low{0, 0, 0}, high{0, 0, 0};
        std::uint16_t index[Room] = {};
        std::uint8_t count = 0;
        bool gathered = false;
        bool fits = false;
    };

    btConvexTriangleCallback bullet;
    NearTriangles near;
    bool swapped;
};

template <class Algorithm>
void* AlgorithmMemory(btCollisionDispatcher& dispatcher, const btPoolAllocator& pool) {
    // From the algorithms' pool while its blocks are large enough, as
    // Bullet's own are; freeCollisionAlgorithm tells the two apart.
    return static_cast<int>(sizeof(Algorithm)) <= pool.getElementSize()
               ? dispatcher.allocateCollisionAlgorithm(sizeof(Algorithm))
               : btAlignedAlloc(sizeof(Algorithm), 16);
}

btCollisionAlgorithm* PairDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0Wrap,
                                                    const btCollisionObjectWrapper* body1Wrap,
                                                    btPersistentManifold* sharedManifold,
                                                    ebtDispatcherQueryType queryType) {
    // Only the step's own pairs: queries and a mesh's triangles measure once.
    bool stepPair = queryType == BT_CONTACT_POINT_ALGORITHMS && !sharedManifold &&
                    (IsTrigger(*body0Wrap) || IsTrigger(*body1Wrap)) && WholeObject(*body0Wrap) &&
                    WholeObject(*body1Wrap);
    btCollisionAlgorithmConstructionInfo info;
    info.m_dispatcher1 = this;
    info.m_manifold = nullptr;
    if (stepPair && body0Wrap->getCollisionShape()->isConvex() &&
        body1Wrap->getCollisionShape()->isConvex()) {
        void* memory = AlgorithmMemory<TriggerOverlap>(*this, *m_collisionAlgorithmPoolAllocator);
        return new (memory) TriggerOverlap(info, *body0Wrap, *body1Wrap);
    }
    // A solid capsule against a mesh, as the step measures it (queries keep
    // Bullet's own).
    if (queryType == BT_CONTACT_POINT_ALGORITHMS && !sharedManifold && !stepPair &&
        WholeObject(*body0Wrap) && WholeObject(*body1Wrap)) {
        int type0 = body0Wrap->getCollisionShape()->getShapeType();
        int type1 = body1Wrap->getCollisionShape()->getShapeType();
        bool capsuleFirst =
            type0 == CAPSULE_SHAPE_PROXYTYPE && type1 == TRIANGLE_MESH_SHAPE_PROXYTYPE;
        bool meshFirst = type1 == CAPSULE_SHAPE_PROXYTYPE && type0 == TRIANGLE_MESH_SHAPE_PROXYTYPE;
        if (capsuleFirst || meshFirst) {
            void* memory = AlgorithmMemory<CapsuleMesh>(*this, *m_collisionAlgorithmPoolAllocator);
            return new (memory) CapsuleMesh(info, body0Wrap, body1Wrap, meshFirst);
        }
    }
    btCollisionAlgorithm* inner =
        btCollisionDispatcher::findAlgorithm(body0Wrap, body1Wrap, sharedManifold, queryType);
    if (!inner || !stepPair) return inner;
    void* memory = AlgorithmMemory<StillTriggerPair>(*this, *m_collisionAlgorithmPoolAllocator);
    return new (memory) StillTriggerPair(info, inner);
}

}  // namespace Platform::detail
