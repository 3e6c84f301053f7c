#include "flow/ResultUIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(ResultUIScreen)

void ResultUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
}

}  // namespace Arena
