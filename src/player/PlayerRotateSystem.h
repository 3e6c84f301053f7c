#pragma once
// PlayerRotateSystem: the player's character faces the way the stick points,
// at once, without smoothing. Stick right is world +x, stick up world +z,
// whatever the camera does. It turns the character even while the joystick's
// object is inactive, so a deflection still reported then still turns it.
#include "framework/bootstrap/GameSystem.h"

namespace Arena {

class PlayerRotateSystem : public Vantor::GameSystem {
public:
    void OnUpdate() override;
};

}  // namespace Arena
