#pragma once
// ResultUIScreen: the end of a match. The reward shows one of its two
// windows, both inactive until then.
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Arena {

class FinishUIWindow;

class ResultUIScreen : public Vantor::UIScreen {
public:
    // Shown after a win, and after a loss; both inactive until the reward
    // picks one.
    Platform::Ref<FinishUIWindow> WinnerWindow;
    Platform::Ref<FinishUIWindow> LoserWindow;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
