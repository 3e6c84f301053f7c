/*
 * Turns the joystick's direction into a navigation mesh move and an animator value once per
 * update. OnInit puts the stick into the shared match data, and OnUpdate does nothing until it is
 * there.
 */
#include "player/PlayerMovmentSystem.h"

#include "characters/UnitBase.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Joystick.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(PlayerMovmentSystem)

void PlayerMovmentSystem::OnInit() {
    if (game && screen) game->Joystick = screen->Joystick;
}

void PlayerMovmentSystem::OnUpdate() {
    if (!game || !game->Joystick) return;
    Movment();
}

void PlayerMovmentSystem::Movment() {
    UnitBase* unit = game->Player.Get();
    if (!unit) return;
    Platform::Joystick& joystick = *game->Joystick;
    glm::vec2 d = joystick.Direction();
    // A deflection reported by an inactive joystick object does not count as walking.
    bool moving = joystick.GetSceneObject().ActiveInHierarchy() && (d.x != 0.0f || d.y != 0.0f);
    if (moving) {
        float step = config->PlayerMovmentSpeed * GetScene().GetTime().deltaTime;
        if (unit->NavMeshAgent) unit->NavMeshAgent->Move(glm::vec3(d.x * step, 0.0f, d.y * step));
    }
    // Set on idle frames too, or the walk value would stay at 1 after the stick is let go.
    if (unit->Animator) unit->Animator->SetFloat("Move", moving ? 1.0f : 0.0f);
}

}  // namespace Arena
