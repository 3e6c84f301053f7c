#include "balls/BigBall.h"

#include "characters/UnitBase.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(BigBall)

void BigBall::VisitFields(Platform::FieldVisitor& v) {
    BallBase::VisitFields(v);
    v.Field("DamageRadius", DamageRadius);
}

void BigBall::OnCreate() {
    BallBase::OnCreate();
    found.reserve(ReservedHits);
    units.reserve(ReservedHits);
}

void BigBall::OnPrewarm() {
    BallBase::OnPrewarm();
    // Pooled balls are built at the level's load: their first burst then
    // grows no list mid-battle.
    found.reserve(ReservedHits);
    units.reserve(ReservedHits);
}

void BigBall::HitUnit(Platform::Transform& hitTarget) {
    (void)hitTarget;
    // The thrower's team now, not the ball's: a thrower converted during the
    // flight spares its new team-mates. A ball with no thrower spares its own.
    UnitBase* thrower = CurrentUnit.Get();
    std::int32_t sparedTeam = thrower ? thrower->TeamID() : TeamID();
    GetScene().GetService<Platform::PhysicsWorld>().OverlapSphere(GetTransform().Position(),
                                                                  DamageRadius, found, layer);
    // Conversions run listeners that may move or destroy colliders; hold the
    // characters by reference, not the colliders by pointer.
    units.clear();
    for (Platform::Collider* collider : found)
        if (UnitBase* unit = collider->GetSceneObject().GetComponent<UnitBase>())
            units.emplace_back(unit);
    for (auto& ref : units) {
        UnitBase* unit = ref.Get();
        if (!unit || unit->TeamID() == sparedTeam || unit->Fallen) continue;
        ConvertUnit(*unit);
    }
    units.clear();  // no reference held while the ball waits in the pool
    Explosion();
}

}  // namespace Arena
