#pragma once
// The physics world's collision dispatcher: Bullet's own, except for the
// pairs of a trigger, which push nothing and whose manifold is only read for
// whether the two touch.
//
// A trigger pair of two convex shapes (a ball against a character's capsule
// or a spawner's box, a character's capsule in a spawner's area) touches
// exactly while the shapes overlap at the step's poses: the distance of the
// shapes' cores against their margins (in closed form for a sphere against
// a sphere, capsule or box, by GJK otherwise), never a penetration depth
// (the search Bullet runs for a sphere or capsule deep inside a box). Its
// manifold holds one point at a distance of 0 or less while they overlap,
// none otherwise: an enter at the step the shapes meet, an exit at the step
// they part, where Bullet's own manifold, which keeps an earlier step's
// point for as long as it measures within reach, could hold the touch a
// step longer.
//
// A trigger against a mesh keeps Bullet's algorithm (its points found per
// triangle, a sphere's core never deep inside one).
//
// Either is measured again only when a side moved: while both poses are the
// same, bit for bit, with the same shapes, the answer is the one the pair
// already holds (a ball waiting in its spawner's trigger, on the floor,
// beside the spawner's box; a character standing in a spawner's area).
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
    friend class TriggerOverlap;
    long long stillPairsSkipped = 0;
};

}  // namespace Platform::detail
