#pragma once
// PlayerMovmentSystem: the stick drives the player's character. At full
// deflection it walks GameConfig.PlayerMovmentSpeed units per second along
// the stick's direction (stick right = world +x, stick up = world +z), in
// proportion below that; the move slides along the navigation mesh without
// path finding. The animator's "Move" is 1 while it walks and 0 otherwise.
//
// It hands the game screen's joystick to the match data when the battle
// state first starts, for the other systems that read the stick.
#include "flow/GameUIScreen.h"
#include "framework/bootstrap/GameSystemWithScreen.h"

namespace Arena {

class PlayerMovmentSystem : public Vantor::GameSystemWithScreen<GameUIScreen> {
public:
    void OnInit() override;
    void OnUpdate() override;

private:
    void Movment();
};

}  // namespace Arena
