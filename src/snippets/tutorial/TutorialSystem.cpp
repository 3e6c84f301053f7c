/*
 * Plays tutorial nodes step by step, driven by each step's CompleteEvent. BeginCurrentStep
 * subscribes to a step and starts it; its completion comes back to CompleteStepAndContinue, which
 * advances, records a finished node and begins the next step. The listening pointer marks the one
 * subscribed step, and Detach drops it before another begins or the system goes away. Begin must
 * come first, as it creates the data controller the other methods consult.
 */
#include "snippets/tutorial/TutorialSystem.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "snippets/tutorial/TutorialNode.h"
#include "snippets/tutorial/TutorialStep.h"

namespace Snippets::Tutorial {

void TutorialSystem::VisitFields(Platform::FieldVisitor& v) {
    v.Field("nodes", nodes);
    v.Field("debugNode", debugNode);
    v.Field("debugStep", debugStep);
}

void TutorialSystem::Begin() {
    // A restart must first let go of the step in progress, or its completion would still advance
    // the tutorial.
    Detach();
    dataController = std::make_unique<TutorialDataController>();
    if (debugNode) {
        if (debugStep < 0 || debugStep >= static_cast<std::int32_t>(debugNode->Steps().size())) {
            Platform::Log::Error("tutorial",
                                 "[{}] TutorialSystem.debugStep: node {} has no step {}",
                                 GetSceneObject().Path(), debugNode->Key(), debugStep);
            return;
        }
        debugging = true;
        node = debugNode;
        stepIndex = debugStep;
        BeginCurrentStep();
        return;
    }
    debugging = false;
    if (IsCompleted()) return;
    stepIndex = 0;
    SelectNode();
    BeginCurrentStep();
}

bool TutorialSystem::IsCompleted() {
    if (!dataController) return false;
    for (TutorialNode* n : nodes) {
        // Null entries are skipped, so an empty list counts as passed.
        if (n && !dataController->HasKey(n->Key())) return false;
    }
    Platform::Log::Info("tutorial", "Tutorial passed");
    return true;
}

void TutorialSystem::SelectNode() {
    for (TutorialNode* n : nodes) {
        if (n && !dataController->HasKey(n->Key())) {
            node = n;
            return;
        }
    }
}

TutorialStep* TutorialSystem::CurrentStep() const {
    if (!node || stepIndex < 0 || stepIndex >= static_cast<std::int32_t>(node->Steps().size()))
        return nullptr;
    return node->Steps()[static_cast<std::size_t>(stepIndex)].get();
}

void TutorialSystem::BeginCurrentStep() {
    if (!debugging && IsCompleted()) return;
    TutorialStep* step = CurrentStep();
    if (!step) return;
    // Must be set before step->Begin, since a step completing in OnBegin reaches
    // CompleteStepAndContinue at once, which does nothing without it.
    listening = step;
    step->CompleteEvent.Subscribe(this, &TutorialSystem::CompleteStepAndContinue);
    step->Begin(*this);
    // A step may complete inside its own OnBegin; the next one has begun then.
    if (listening != step) return;
    shouldUpdate = true;
    OnStepBegin.Raise(*step);
}

void TutorialSystem::Update() {
    if (!shouldUpdate || !node) return;
    if (TutorialStep* step = CurrentStep()) step->OnUpdate();
}

void TutorialSystem::CompleteStepAndContinue() {
    // Kept in a local because Detach clears the member. OnStepComplete is raised while node and
    // stepIndex still point at the finished step.
    TutorialStep* step = listening;
    Detach();
    if (!step) return;
    OnStepComplete.Raise(*step);
    if (debugging) {
        debugging = false;
        node = nullptr;
        return;
    }
    ++stepIndex;
    // With three steps, finishing index 2 makes stepIndex 3, so the node is recorded. Recording
    // comes before SelectNode, which would otherwise pick the same node again. If no node is left,
    // SelectNode changes nothing and BeginCurrentStep stops at IsCompleted.
    if (stepIndex >= static_cast<std::int32_t>(node->Steps().size())) {
        dataController->CompleteNode(node->Key());
        stepIndex = 0;
        SelectNode();
    }
    BeginCurrentStep();
}

void TutorialSystem::Detach() {
    shouldUpdate = false;
    if (listening)
        listening->CompleteEvent.Unsubscribe(this, &TutorialSystem::CompleteStepAndContinue);
    listening = nullptr;
}

void TutorialSystem::OnDestroy() {
    // Steps live in their node asset for the whole process; a step must not
    // call back into a system that is gone.
    Detach();
}

PLATFORM_REGISTER_COMPONENT(TutorialSystem)

}  // namespace Snippets::Tutorial
