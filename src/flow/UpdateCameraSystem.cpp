/*
 * Points the camera at the player's character and times the pause after a character change.
 * Entering the state sets the camera target first and then starts Delay, which dispatches the
 * signal with false, waits, and dispatches true before it changes to the Game state.
 */
#include "flow/UpdateCameraSystem.h"

#include "characters/UnitBase.h"
#include "data/EnableAllStateMachinesSignal.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Transform.h"
#include "platform/services/SignalHub.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(UpdateCameraSystem)

void UpdateCameraSystem::OnInit() {
    game->PlayerCamera = playerCamera;
}

void UpdateCameraSystem::SetTargetFollow() {
    // The player's initialisation asks before this system's OnInit ran.
    if (!game->PlayerCamera) game->PlayerCamera = playerCamera;
    Platform::VirtualCamera* camera = game->PlayerCamera.Get();
    UnitBase* unit = game->Player.Get();
    // With no camera or no player yet, the call does nothing and has to be repeated later.
    if (!camera || !unit) return;
    Platform::Ref<Platform::Transform> target(&unit->GetTransform());
    camera->Follow = target;
    camera->LookAt = target;
}

void UpdateCameraSystem::OnStateEnter() {
    SetTargetFollow();
    StartRoutine(Delay());
}

Platform::Routine UpdateCameraSystem::Delay() {
    Platform::SignalHub::Get<EnableAllStateMachinesSignal>()->Dispatch(false);
    co_await Platform::WaitForSeconds(config->DelayBeforeChangePlayerCharacter);
    // A battle completed during the wait ends the routine here: the signal is not dispatched with
    // true, and the change to Game is left out.
    if (game->BattleCompleted) co_return;
    Platform::SignalHub::Get<EnableAllStateMachinesSignal>()->Dispatch(true);
    Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::Game);
}

void UpdateCameraSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystem::VisitFields(v);
    v.Field("playerCamera", playerCamera);
}

}  // namespace Arena
