#pragma once
// CharactersHolder: the container of the team counters on the game screen.
// Its list names the counters' rectangles for the layout; no game logic
// reads it.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class RectTransform;
}

namespace Arena {

class CharactersHolder : public Platform::Component {
public:
    std::vector<Platform::Ref<Platform::RectTransform>> RectTransforms;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
