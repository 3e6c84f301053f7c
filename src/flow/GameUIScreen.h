#pragma once
// GameUIScreen: the battle's HUD. Player movement copies `Joystick` into the
// match data when the battle starts; the team counters show every team's size.
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class Joystick;
}

namespace Arena {

class GameUIScreen : public Vantor::UIScreen {
public:
    Platform::Ref<Platform::Joystick> Joystick;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
