/*
 * Hands the battle screen's references to a field visitor by name, after the fields of the base
 * screen, which must be visited as well.
 */
#include "flow/GameUIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Joystick.h"
#include "teams/CharactersHolder.h"
#include "teams/TeamCounterUI.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(GameUIScreen)

void GameUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("Joystick", Joystick);
    v.Field("TeamCounterUI", TeamCounterUI);
    v.Field("TeamCounterHolder", TeamCounterHolder);
}

}  // namespace Arena
