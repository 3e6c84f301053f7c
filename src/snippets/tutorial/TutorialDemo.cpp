/*
 * Shows the progress of a tutorial as text and lets a button restart it. The system's begin event
 * drives ShowStep, which writes the instruction and the position. Its complete event and each
 * start lead to ShowState, which writes the closing text only when the system is not running.
 */
#include "snippets/tutorial/TutorialDemo.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "snippets/tutorial/TutorialDataController.h"
#include "snippets/tutorial/TutorialNode.h"
#include "snippets/tutorial/TutorialStep.h"
#include "snippets/tutorial/TutorialSystem.h"

namespace Snippets::Tutorial {

void TutorialDemo::OnStart() {
    if (!system) system = GetComponent<TutorialSystem>();
    if (!system) return;
    // Subscribed before Begin, so that a step begun during that call reaches ShowStep.
    system->OnStepBegin.Subscribe(this, &TutorialDemo::ShowStep);
    system->OnStepComplete.Subscribe(this, &TutorialDemo::OnStepComplete);
    if (startAgainButton) startAgainButton->ClickEvent.Subscribe(this, &TutorialDemo::StartAgain);
    system->Begin();
    // Covers a Begin that leaves nothing running, when no step would replace the text.
    ShowState();
}

void TutorialDemo::OnDestroy() {
    if (system) {
        system->OnStepBegin.Unsubscribe(this, &TutorialDemo::ShowStep);
        system->OnStepComplete.Unsubscribe(this, &TutorialDemo::OnStepComplete);
    }
    if (startAgainButton) startAgainButton->ClickEvent.Unsubscribe(this, &TutorialDemo::StartAgain);
}

void TutorialDemo::StartAgain() {
    if (!system) return;
    // Deleted before Begin, so a TutorialDataController constructed from here on finds no key and
    // starts empty.
    Platform::Preferences::DeleteKey(TutorialDataController::Key);
    system->Begin();
    ShowState();
}

void TutorialDemo::ShowStep(TutorialStep& step) {
    if (instructionText)
        instructionText->text = step.instruction.empty() ? step.ClassName() : step.instruction;
    if (nodeText && system->node) {
        const auto& nodes = system->nodes;
        const auto at = std::find(nodes.begin(), nodes.end(), system->node) - nodes.begin();
        // Both positions count from 0 and are shown from 1: at 1 of 3 nodes and stepIndex 0 of 2
        // steps, this reads "Part 2 of 3" and "step 1 of 2".
        nodeText->text =
            fmt::format("Part {} of {}: {}, step {} of {}", at + 1, nodes.size(),
                        system->node->Key(), system->stepIndex + 1, system->node->Steps().size());
    }
}

void TutorialDemo::OnStepComplete(TutorialStep&) {
    // The next step, if any, shows itself as it begins; otherwise the
    // tutorial is passed.
    ShowState();
}

void TutorialDemo::ShowState() {
    // While a step runs, the text from ShowStep must stay.
    if (!system || system->IsRunning()) return;
    if (instructionText) instructionText->text = "Tutorial passed";
    if (nodeText) nodeText->text = "Every part is done. Start again to replay it.";
}

PLATFORM_REGISTER_COMPONENT(TutorialDemo)

}  // namespace Snippets::Tutorial
