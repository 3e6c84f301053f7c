#include "platform/physics/PhysicsLayerSettings.h"

#include <cmath>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace Platform {

PLATFORM_REGISTER_COMPONENT(PhysicsLayerSettings)

void PhysicsLayerSettings::OnCreate() {
    PhysicsWorld& world = GetScene().GetService<PhysicsWorld>();
    for (std::size_t i = 0; i < IgnoredPairs.size(); ++i) {
        int a = static_cast<int>(std::lround(IgnoredPairs[i].x));
        int b = static_cast<int>(std::lround(IgnoredPairs[i].y));
        if (a < 0 || a >= PhysicsWorld::LayerCount || b < 0 || b >= PhysicsWorld::LayerCount) {
            Log::Error("physics", "[{}] PhysicsLayerSettings.IgnoredPairs[{}]: layers are 0 to 31, not {} and {}",
                       GetSceneObject().Path(), i, a, b);
            continue;
        }
        world.SetLayerCollision(a, b, false);
    }
}

}  // namespace Platform
