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
    // One counter per team; the team conversion keeps them sorted by size
    // and drops the counters of wiped-out teams.
    std::vector<Platform::Ref<Arena::TeamCounterUI>> TeamCounterUI;
    // The container the counters are laid out in.
    Platform::Ref<CharactersHolder> TeamCounterHolder;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
