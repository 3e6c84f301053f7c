#include "player/PlayerRotateSystem.h"

#include <glm/gtc/quaternion.hpp>

#include "characters/UnitBase.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Joystick.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(PlayerRotateSystem)

void PlayerRotateSystem::OnUpdate() {
    // Before the movement has handed over the stick there is nothing to follow.
    Platform::Joystick* joystick = game ? game->Joystick.Get() : nullptr;
    UnitBase* unit = game ? game->Player.Get() : nullptr;
    if (!joystick || !unit) return;
    glm::vec2 d = joystick->Direction();
    if (d.x == 0.0f && d.y == 0.0f) return;
    glm::vec3 facing = glm::normalize(glm::vec3(d.x, 0.0f, d.y));
    unit->GetTransform().SetRotation(glm::quatLookAtLH(facing, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace Arena
