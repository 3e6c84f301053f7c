#pragma once
// PhysicsLayerSettings: the scene's layer collision matrix as data. Every
// pair listed in IgnoredPairs ([layerA, layerB]) stops colliding in this
// scene's physics world; all other pairs collide. Put one on any object of
// the scene (the game scene keeps it on its physics settings object).
#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/Component.h"

namespace Platform {

class PhysicsLayerSettings : public Component {
public:
    // Before anything that joins the physics world.
    static constexpr int ExecutionOrder = -10000;

    std::vector<glm::vec2> IgnoredPairs;

    void OnCreate() override;
    void VisitFields(FieldVisitor& v) override { v.Field("IgnoredPairs", IgnoredPairs); }
    void CheckFields(std::vector<FieldProblem>& problems) const override;
};

}  // namespace Platform
