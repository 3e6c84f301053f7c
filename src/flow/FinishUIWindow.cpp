#include "flow/FinishUIWindow.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(FinishUIWindow)

void FinishUIWindow::VisitFields(Platform::FieldVisitor& v) {
    v.Field("RewardMoneyText", RewardMoneyText);
    v.Field("ContinueButton", ContinueButton);
}

void FinishUIWindow::OnStart() {}

}  // namespace Arena
