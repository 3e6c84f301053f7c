/*
 * Exposes an area's team number and spawn point list to a field visitor under their member names.
 */
#include "flow/UnitSpawnArea.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(UnitSpawnArea)

void UnitSpawnArea::VisitFields(Platform::FieldVisitor& v) {
    v.Field("TeamID", TeamID);
    v.Field("SpawnPoints", SpawnPoints);
}

}  // namespace Arena
