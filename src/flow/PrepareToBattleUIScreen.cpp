/*
 * Registers the countdown screen as a component and passes its label to the field visitor after
 * the base screen's fields.
 */
#include "flow/PrepareToBattleUIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(PrepareToBattleUIScreen)

void PrepareToBattleUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("NumbersText", NumbersText);
}

}  // namespace Arena
