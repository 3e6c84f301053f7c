#pragma once
// TutorialDemo: plays the step tutorial of its TutorialSystem as soon as the
// scene starts and shows the current step's instruction; "Start again"
// forgets the stored record and plays it from the first node.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform

namespace Snippets::Tutorial {

class TutorialStep;
class TutorialSystem;

class TutorialDemo : public Platform::Component {
public:
    // The system to play; the one on this object when not set.
    Platform::Ref<TutorialSystem> system;
    Platform::Ref<Platform::Text> instructionText;
    Platform::Ref<Platform::Text> nodeText;
    Platform::Ref<Platform::Button> startAgainButton;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("system", system);
        v.Field("instructionText", instructionText);
        v.Field("nodeText", nodeText);
        v.Field("startAgainButton", startAgainButton);
    }
    void OnStart() override;
    void OnDestroy() override;

    void StartAgain();

private:
    void ShowStep(TutorialStep& step);
    void ShowState();
    void OnStepComplete(TutorialStep& step);
};

}  // namespace Snippets::Tutorial
