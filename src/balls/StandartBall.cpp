#include "balls/StandartBall.h"

#include "characters/UnitBase.h"
#include "data/AddNewSpawnBallPointSignal.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(StandartBall)

void StandartBall::HitUnit(Platform::Transform& hitTarget) {
    if (UnitBase* unit = hitTarget.GetSceneObject().GetComponent<UnitBase>(); unit && !unit->Fallen)
        ConvertUnit(*unit);
    // Whatever was hit, the burst spot becomes this team's ground.
    addNewSpawnBallPointSignal->Dispatch(&GetTransform(), TeamID());
    Explosion();
}

}  // namespace Arena
