/*
 * Registers the result screen as a component and passes its two window references to the field
 * visitor after the base screen's fields.
 */
#include "flow/ResultUIScreen.h"

#include "flow/FinishUIWindow.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(ResultUIScreen)

void ResultUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("WinnerWindow", WinnerWindow);
    v.Field("LoserWindow", LoserWindow);
}

}  // namespace Arena
