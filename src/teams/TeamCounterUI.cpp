/*
 * Registers the counter and exposes its scene-set fields; TeamCount is left out because
 * SwapTeamSystem computes it on refresh.
 */
#include "teams/TeamCounterUI.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(TeamCounterUI)

void TeamCounterUI::VisitFields(Platform::FieldVisitor& v) {
    v.Field("Counter", Counter);
    v.Field("ProgressBar", ProgressBar);
    v.Field("TeamID", TeamID);
}

}  // namespace Arena
