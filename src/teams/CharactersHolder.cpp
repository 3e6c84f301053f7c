/*
 * Registers the component and exposes its list of rectangles as a field; it has no behaviour of
 * its own.
 */
#include "teams/CharactersHolder.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(CharactersHolder)

void CharactersHolder::VisitFields(Platform::FieldVisitor& v) {
    v.Field("RectTransforms", RectTransforms);
}

}  // namespace Arena
