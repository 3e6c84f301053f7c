#pragma once
// PlayerInitializeSystem: finds the player's character when the match
// loads. It is the one character standing in the scene before spawning
// (the lobby's dancer); its brain is switched on and the player camera is
// pointed at it.
#include "framework/bootstrap/GameSystem.h"

namespace Arena {

class PlayerInitializeSystem : public Vantor::GameSystem {
public:
    void OnInit() override;
};

}  // namespace Arena
