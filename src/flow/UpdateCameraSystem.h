#pragma once
// UpdateCameraSystem: keeps the player camera on the player's character and
// runs the pause after the player was handed a new character
// (MainCharacterChange): everyone stands still for
// GameConfig.DelayBeforeChangePlayerCharacter seconds, then the battle goes on
// unless it was completed meanwhile.
#include "framework/bootstrap/GameSystem.h"
#include "platform/core/Ref.h"

namespace Platform {
class VirtualCamera;
}

namespace Arena {

class UpdateCameraSystem : public Vantor::GameSystem {
public:
    Platform::Ref<Platform::VirtualCamera> playerCamera;

    void OnInit() override;
    void OnStateEnter() override;
    // Makes GameData.PlayerCamera (playerCamera until one is set) follow and
    // look at GameData.Player.
    void SetTargetFollow();

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    Platform::Routine Delay();
};

}  // namespace Arena
