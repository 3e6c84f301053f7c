#pragma once
// StandartBall: the ordinary ball. It converts the one character of another
// team it touches (unless that character lies fallen), and wherever it
// bursts it asks for a spawner of its team on the floor below, which is how
// a team spreads over the arena.
#include "balls/BallBase.h"

namespace Arena {

class StandartBall : public BallBase {
public:
    void HitUnit(Platform::Transform& hitTarget) override;
};

}  // namespace Arena
