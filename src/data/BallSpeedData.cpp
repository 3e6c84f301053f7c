#include "data/BallSpeedData.h"

#include "platform/assets/TypeRegistry.h"

namespace Arena {

void BallSpeedData::VisitFields(Platform::FieldVisitor& v) {
    v.Field("StandartSpeed", standartSpeed);
    v.Field("HardModeSpeed", hardModeSpeed);
    v.Field("LifeTime", lifeTime);
    // HardMode is run-time state, not content: files do not set it.
}

PLATFORM_REGISTER_ASSET(BallSpeedData)

}  // namespace Arena
