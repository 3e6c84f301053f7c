/*
 * Hands the level's ordered list of spawn areas to a field visitor by name.
 */
#include "flow/Level.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(Level)

void Level::VisitFields(Platform::FieldVisitor& v) {
    v.Field("SpawnAreas", SpawnAreas);
}

}  // namespace Arena
