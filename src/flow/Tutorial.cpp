#include "flow/Tutorial.h"

#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(Tutorial)

void Tutorial::VisitFields(Platform::FieldVisitor& v) {
    v.Field("Level", Level);
    v.Field("Arrow", Arrow);
    v.Field("TutorialInputStep", TutorialInputStep);
    v.Field("TutorialScreen", TutorialScreen);
    v.Field("CompletedText", CompletedText);
    v.Field("NextLevelButton", NextLevelButton);
}

}  // namespace Arena
