#include "flow/GameUIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Joystick.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(GameUIScreen)

void GameUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("Joystick", Joystick);
}

}  // namespace Arena
