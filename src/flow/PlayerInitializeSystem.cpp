/*
 * Unless level loading has failed, takes the first UnitBase found in the scene as the player's
 * character, stores it in the game data, then enables its brain and aims the camera.
 */
#include "flow/PlayerInitializeSystem.h"

#include "characters/UnitBase.h"
#include "characters/UnitStateMachine.h"
#include "flow/LevelLoadingSystem.h"
#include "flow/UpdateCameraSystem.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/scene/Scene.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(PlayerInitializeSystem)

void PlayerInitializeSystem::OnInit() {
    LevelLoadingSystem* loading = LevelLoadingSystem::Find();
    if (loading && loading->LoadingFailed()) return;
    UnitBase* unit = GetScene().FindFirst<UnitBase>();
    if (!unit) {
        // Marks the loading as failed; without a level loading system the method just returns and
        // game->Player stays unset by it.
        if (loading) loading->StopLoading("the scene has no active player character (UnitBase)");
        return;
    }
    game->Player = Platform::Ref<UnitBase>(unit);
    if (UnitStateMachine* brain = unit->UnitStateMachine.Get()) brain->SetEnabled(true);
    if (auto* camera = Vantor::Bootstrap::Instance()->TryGetSystem<UpdateCameraSystem>())
        camera->SetTargetFollow();
}

}  // namespace Arena
