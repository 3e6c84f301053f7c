/*
 * Passes the scene's ignored layer pairs to its physics world when the component is created.
 * CheckFields tests the same list without needing the world.
 */
#include "platform/physics/PhysicsLayerSettings.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(PhysicsLayerSettings)

void PhysicsLayerSettings::CheckFields(std::vector<FieldProblem>& problems) const {
    // A layer has to be a whole number from 0 to 31, so 2.5, -1 and 32 are each reported.
    for (std::size_t i = 0; i < IgnoredPairs.size(); ++i)
        for (float layer : {IgnoredPairs[i].x, IgnoredPairs[i].y})
            if (layer != std::round(layer) || layer < 0 || layer >= PhysicsWorld::LayerCount) {
                problems.push_back(
                    {fmt::format("IgnoredPairs[{}]", i),
                     fmt::format("{} is not a layer (whole numbers 0 to 31)", layer)});
                // One problem per pair: [40, 50] is reported for 40 only.
                break;
            }
}

void PhysicsLayerSettings::OnCreate() {
    PhysicsWorld& world = GetScene().GetService<PhysicsWorld>();
    for (std::size_t i = 0; i < IgnoredPairs.size(); ++i) {
        // The layers are stored as floats, so they are rounded before the range check.
        int a = static_cast<int>(std::lround(IgnoredPairs[i].x));
        int b = static_cast<int>(std::lround(IgnoredPairs[i].y));
        if (a < 0 || a >= PhysicsWorld::LayerCount || b < 0 || b >= PhysicsWorld::LayerCount) {
            Log::Error(
                "physics",
                "[{}] PhysicsLayerSettings.IgnoredPairs[{}]: layers are 0 to 31, not {} and {}",
                GetSceneObject().Path(), i, a, b);
            // A bad pair is skipped and the others still apply.
            continue;
        }
        world.SetLayerCollision(a, b, false);
    }
}

}  // namespace Platform
