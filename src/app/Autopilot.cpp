#include "app/Autopilot.h"

#include "platform/scene/Scene.h"

namespace Arena::App {

// Plays nothing yet: it stands in until the match's pieces are in place.
void Autopilot::Step(Platform::Scene& current) {
    scene = &current;
}

}  // namespace Arena::App
