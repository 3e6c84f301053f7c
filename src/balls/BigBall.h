#pragma once
// BigBall: converts every standing character of another team within
// DamageRadius of the spot where it bursts, touched or not, and plants no
// spawner.
#include "balls/BallBase.h"

namespace Arena {

class BigBall : public BallBase {
public:
    // World units around the burst spot.
    float DamageRadius = 3.0f;

    void HitUnit(Platform::Transform& hitTarget) override;
    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
