/*
 * Gathers the followers below its object once at start, then compares the wanted weight with the
 * last one handed out and passes on changes only.
 */
#include "characters/physics/WeightController.h"

#include "characters/physics/PhysicsFollow.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(WeightController)

void WeightController::VisitFields(Platform::FieldVisitor& v) {
    v.Field("weight", weight);
    v.Field("currentWeight", currentWeight);
    v.Field("PhysicsFollow", PhysicsFollow);
}

void WeightController::CheckFields(std::vector<Platform::FieldProblem>& problems) const {
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    if (!(weight >= 0.0f && weight <= 1.0f))
        problems.push_back({"weight", fmt::format("{} is not a weight (0 to 1)", weight)});
}

void WeightController::OnStart() {
    // The list is also a visited field, so entries filled in that way are dropped before the
    // search.
    PhysicsFollow.clear();
    for (Arena::PhysicsFollow* follower :
         GetSceneObject().GetComponentsInChildren<Arena::PhysicsFollow>())
        PhysicsFollow.emplace_back(follower);
}

void WeightController::Update() {
    if (weight == currentWeight) return;
    currentWeight = weight;
    for (auto& follower : PhysicsFollow)
        if (follower) follower->Weight(weight);
}

}  // namespace Arena
