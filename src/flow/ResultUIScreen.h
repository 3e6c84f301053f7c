#pragma once
// ResultUIScreen: the end of a match. The reward shows one of its two
// windows, both inactive until then.
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Arena {

class ResultUIScreen : public Vantor::UIScreen {
public:
    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
