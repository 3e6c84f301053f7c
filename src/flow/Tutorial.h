#pragma once
// Tutorial: the guided first match, present in the game scene at every
// start. Its Level is the tutorial level the level loading places while the
// tutorial is not completed; the other fields are the scene objects the
// tutorial shows and moves.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Template;
}

namespace Arena {

class Tutorial : public Platform::Component {
public:
    // The tutorial level's template (its root carries a Level).
    Platform::Template* Level = nullptr;
    // The pointer moved above the current target.
    Platform::Ref<Platform::Transform> Arrow;
    // The movement hint, shown until the player moves.
    Platform::Ref<Platform::Transform> TutorialInputStep;
    // The overlay, shown from the movement hint on.
    Platform::Ref<Platform::Transform> TutorialScreen;
    Platform::Ref<Platform::Transform> CompletedText;
    Platform::Ref<Platform::Transform> NextLevelButton;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
