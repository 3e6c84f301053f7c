#pragma once
// TutorialSystem: plays a step tutorial. Begin() plays the first node the
// player has not completed, one step at a time; a node whose last step
// completes is recorded, and the next uncompleted node begins at once.
// When every node is recorded the tutorial is passed and nothing more
// begins. A node left half-way starts again at its first step.
//
// For authoring a single step: with `debugNode` set, Begin() plays only
// step `debugStep` of that node and records nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/services/Event.h"
#include "snippets/tutorial/TutorialDataController.h"

namespace Snippets::Tutorial {

class TutorialNode;
class TutorialStep;

class TutorialSystem : public Platform::Component {
public:
    std::vector<TutorialNode*> nodes;
    TutorialNode* node = nullptr;
    std::int32_t stepIndex = 0;
    TutorialNode* debugNode = nullptr;
    std::int32_t debugStep = 0;
    Platform::Event<TutorialStep&> OnStepBegin;
    Platform::Event<TutorialStep&> OnStepComplete;

    void VisitFields(Platform::FieldVisitor& v) override;
    void Update() override;
    void OnDestroy() override;

    // Starts the tutorial (loads the record first).
    void Begin();
    // Whether every node is recorded; logs "Tutorial passed" when so.
    bool IsCompleted();
    // The step being played, or null.
    TutorialStep* CurrentStep() const;
    // A step is being played (false before Begin and once passed).
    bool IsRunning() const { return shouldUpdate; }
    TutorialDataController* DataController() const { return dataController.get(); }

private:
    void SelectNode();
    void BeginCurrentStep();
    void CompleteStepAndContinue();
    void Detach();

    std::unique_ptr<TutorialDataController> dataController;
    bool shouldUpdate = false;
    bool debugging = false;
    TutorialStep* listening = nullptr;  // the step whose CompleteEvent we hear
};

}  // namespace Snippets::Tutorial
