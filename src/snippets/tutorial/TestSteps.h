#pragma once
// Three sample steps: each completes in the first frame in which its input
// is held (the primary pointer button, the secondary one, the space key).
#include "snippets/tutorial/TutorialStep.h"

namespace Snippets::Tutorial {

class TestStep1 : public TutorialStep {
public:
    void OnUpdate() override;
    void OnBegin() override {}
    void OnComplete() override {}
};

class TestStep2 : public TutorialStep {
public:
    void OnUpdate() override;
    void OnBegin() override {}
    void OnComplete() override {}
};

class TestStep3 : public TutorialStep {
public:
    void OnUpdate() override;
    void OnBegin() override {}
    void OnComplete() override {}
};

}  // namespace Snippets::Tutorial
