#pragma once
// TeamCounterUI: the counter of one team on the game screen, a number and a
// bar whose width grows with the team. SwapTeamSystem refreshes, sorts and
// shakes the counters after every conversion; the scene sets everything but
// TeamCount.
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Text;
class Image;
}  // namespace Platform

namespace Arena {

class TeamCounterUI : public Platform::Component {
public:
    // Shows the team's size in decimal digits.
    Platform::Ref<Platform::Text> Counter;
    // Its rectangle's width shows the team's size.
    Platform::Ref<Platform::Image> ProgressBar;
    // The team this counter shows.
    std::int32_t TeamID = 0;
    // The size last shown; 0 until the first refresh (a counter whose team
    // is not in the match stays 0 and sorts last).
    std::int32_t TeamCount = 0;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
