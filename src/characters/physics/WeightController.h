#pragma once
// WeightController: on the character, one blend weight for every
// PhysicsFollow on its object and active descendants (collected once at
// start). Every frame a changed weight is written into each follower, in
// order; an unchanged one is not, so a follower keeps the weight last
// written until the next change. While the weight is 0 from the start the
// followers keep their own authored weights.
//
// No game code writes the weight: it is authored on the character (and may
// be driven by its animation).
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Arena {

class PhysicsFollow;

class WeightController : public Platform::Component {
public:
    // The weight to give every follower, 0 to 1.
    float weight = 0.0f;
    // The weight last handed out.
    float currentWeight = 0.0f;
    // The followers, collected at start.
    std::vector<Platform::Ref<Arena::PhysicsFollow>> PhysicsFollow;

    void VisitFields(Platform::FieldVisitor& v) override;
    void CheckFields(std::vector<Platform::FieldProblem>& problems) const override;
    void OnStart() override;
    void Update() override;
};

}  // namespace Arena
