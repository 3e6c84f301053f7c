#pragma once
// GameUIScreen: the battle's HUD. Player movement copies `Joystick` into the
// match data when the battle starts; the team counters show every team's size.
#include <vector>

#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class Joystick;
}

namespace Arena {

class TeamCounterUI;
class CharactersHolder;

class GameUIScreen : public Vantor::UIScreen {
public:
    Platform::Ref<Platform::Joystick> Joystick;
    // One counter widget per team, and the container that lays them out.
    std::vector<Platform::Ref<Arena::TeamCounterUI>> TeamCounterUI;
    Platform::Ref<Arena::CharactersHolder> TeamCounterHolder;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
