#pragma once
// CompleteLoadingStateSystem: the last system of Loading. Once the level and
// the teams are in place it enters `state` (the countdown, PrepareToBattle)
// when the tutorial is completed, and Game straight away during the
// tutorial. A loading that failed stays in Loading.
#include "framework/bootstrap/GameStateID.h"
#include "framework/bootstrap/GameSystem.h"

namespace Arena {

class CompleteLoadingStateSystem : public Vantor::GameSystem {
public:
    Vantor::GameStateID state = Vantor::GameStateID::PrepareToBattle;

    void OnInit() override;
    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
