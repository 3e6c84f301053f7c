#pragma once
// TutorialNode: one node of a step tutorial, an asset holding its steps in
// order ({"type": "TutorialNode", "steps": [{"type": "TestStep1"}, ...]}).
// The node owns its steps; its Key is the asset's own name
// ("Tutorial/Intro" has the key "Intro"). A node holds at least one step:
// a file without any fails to load.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "snippets/tutorial/TutorialStep.h"

namespace Snippets::Tutorial {

class TutorialNode : public Platform::Asset {
public:
    void VisitFields(Platform::FieldVisitor& v) override;

    std::string Key() const;
    const std::vector<std::unique_ptr<TutorialStep>>& Steps() const { return steps; }

    // For nodes built in code (tests, tools).
    void AddStep(std::unique_ptr<TutorialStep> step) { steps.push_back(std::move(step)); }

private:
    void VisitStep(std::size_t index, Platform::FieldVisitor& v);

    std::vector<std::unique_ptr<TutorialStep>> steps;
};

}  // namespace Snippets::Tutorial
