#include "platform/physics/detail/PairDispatcher.h"

#include <LinearMath/btPoolAllocator.h>

#include <new>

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
        const btTransform& pose0 = body0Wrap->getWorldTransform();
        const btTransform& pose1 = body1Wrap->getWorldTransform();
        if (measured && shape0 == body0Wrap->getCollisionShape() &&
            shape1 == body1Wrap->getCollisionShape() && SamePose(pose0, measuredPose0) &&
            SamePose(pose1, measuredPose1)) {
            ++static_cast<PairDispatcher*>(m_dispatcher)->stillPairsSkipped;
            return;
        }
        inner->processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
        measured = true;
        shape0 = body0Wrap->getCollisionShape();
        shape1 = body1Wrap->getCollisionShape();
        measuredPose0 = pose0;
        measuredPose1 = pose1;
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
    const btCollisionShape* shape0 = nullptr;
    const btCollisionShape* shape1 = nullptr;
    btTransform measuredPose0, measuredPose1;
    bool measured = false;
};

btCollisionAlgorithm* PairDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0Wrap,
                                                    const btCollisionObjectWrapper* body1Wrap,
                                                    btPersistentManifold* sharedManifold,
                                                    ebtDispatcherQueryType queryType) {
    btCollisionAlgorithm* inner =
        btCollisionDispatcher::findAlgorithm(body0Wrap, body1Wrap, sharedManifold, queryType);
    // Only the step's own pairs: queries and a mesh's triangles measure once.
    if (!inner || queryType != BT_CONTACT_POINT_ALGORITHMS || sharedManifold ||
        !(IsTrigger(*body0Wrap) || IsTrigger(*body1Wrap)) || !WholeObject(*body0Wrap) ||
        !WholeObject(*body1Wrap))
        return inner;
    // From the algorithms' pool while its blocks are large enough, as
    // Bullet's own are; freeCollisionAlgorithm tells the two apart.
    void* memory = static_cast<int>(sizeof(StillTriggerPair)) <=
                           m_collisionAlgorithmPoolAllocator->getElementSize()
                       ? allocateCollisionAlgorithm(sizeof(StillTriggerPair))
                       : btAlignedAlloc(sizeof(StillTriggerPair), 16);
    btCollisionAlgorithmConstructionInfo info;
    info.m_dispatcher1 = this;
    info.m_manifold = nullptr;
    return new (memory) StillTriggerPair(info, inner);
}

}  // namespace Platform::detail
