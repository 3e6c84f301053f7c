#pragma once
// BigBall: converts every standing character of another team within
// DamageRadius of the spot where it bursts, touched or not, and plants no
// spawner.
#include <vector>

#include "balls/BallBase.h"
#include "platform/core/Ref.h"

namespace Platform {
class Collider;
}

namespace Arena {

class BigBall : public BallBase {
public:
    // World units around the burst spot.
    float DamageRadius = 3.0f;

    void HitUnit(Platform::Transform& hitTarget) override;
    void VisitFields(Platform::FieldVisitor& v) override;
    void OnCreate() override;
    void OnPrewarm() override;

private:
    // Room made with the ball for a burst in the thick of a crowd.
    static constexpr std::size_t ReservedHits = 32;
    // The burst's search, into lists the ball keeps for its next burst.
    std::vector<Platform::Collider*> found;
    std::vector<Platform::Ref<UnitBase>> units;
};

}  // namespace Arena
