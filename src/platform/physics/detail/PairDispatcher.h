#pragma once
// The physics world's collision dispatcher: Bullet's own, except that a
// trigger pair is measured again only when one of its two sides moved.
//
// A trigger pushes nothing, so its pair's manifold is only read for whether
// the two touch. Bullet measures every pair at every step; for a pair whose
// sides hold still (a ball waiting in its spawner's trigger, on the floor,
// beside the spawner's box; a character standing in a spawner's area) that
// repeats the same closest-point test on the same poses, often with a full
// penetration search (a sphere deep inside a box), and Bullet's answer to
// the same poses is the manifold it already holds. So the pair's algorithm
// keeps the poses it last measured at and skips the step while both are the
// same, bit for bit, with the same shapes.
//
// A shape changed in place (a sphere resized) must have its pairs cleaned
// (btOverlappingPairCache::cleanProxyFromPairs), as it must for Bullet's own
// manifolds: the pairs then start again with a new algorithm.
#include <btBulletCollisionCommon.h>

namespace Platform::detail {

class PairDispatcher final : public btCollisionDispatcher {
public:
    explicit PairDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration) {}

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0Wrap,
                                        const btCollisionObjectWrapper* body1Wrap,
                                        btPersistentManifold* sharedManifold,
                                        ebtDispatcherQueryType queryType) override;

    // Trigger pair measurements skipped so far because neither side moved.
    long long StillPairsSkipped() const { return stillPairsSkipped; }

private:
    friend class StillTriggerPair;
    long long stillPairsSkipped = 0;
};

}  // namespace Platform::detail
