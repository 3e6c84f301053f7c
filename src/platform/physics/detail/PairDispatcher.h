#pragma once
// The physics world's collision dispatcher: Bullet's own, except for the
// pairs of a trigger, which push nothing and whose manifold is only read for
// whether the two touch, and for a capsule against a triangle mesh.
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
// step longer. While the sides have moved less, since the last measure,
// than the gap between them (or the depth they overlap by), the answer
// stands and is not measured again (a character walking up to a spawner's
// area from afar).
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
//
// A solid capsule against a triangle mesh (a fallen ragdoll's bone on the
// level) is Bullet's algorithm for a convex shape against a mesh with the
// closest points of the capsule's core and each triangle found in closed
// form instead of by GJK (Bullet's search is kept where the core comes
// within a tenth of the radius of a triangle or through it), and with the
// triangles near the capsule kept from one walk of the mesh's tree to the
// next for as long as the capsule stays near them.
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
    // Convex trigger pair measurements skipped so far because the sides
    // moved less than the gap (or the depth) they were last measured at.
    long long GapPairsSkipped() const { return gapPairsSkipped; }

private:
    friend class StillTriggerPair;
    friend class TriggerOverlap;
    long long stillPairsSkipped = 0;
    long long gapPairsSkipped = 0;
};

}  // namespace Platform::detail
