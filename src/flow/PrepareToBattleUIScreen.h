#pragma once
// PrepareToBattleUIScreen: the countdown's big label (3, 2, 1, "Battle!").
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class Text;
}

namespace Arena {

class PrepareToBattleUIScreen : public Vantor::UIScreen {
public:
    Platform::Ref<Platform::Text> NumbersText;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
