#include "balls/BallBase.h"

#include "balls/DisableSpawnersArea.h"
#include "balls/PaintingBallHolder.h"
#include "balls/SplatoonEffectHolder.h"
#include "characters/UnitBase.h"
#include "data/AddNewSpawnBallPointSignal.h"
#include "data/BallSpeedData.h"
#include "data/ColoringSignal.h"
#include "data/SwapTeamSignal.h"
#include "framework/tools/CollisionListener.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/services/SignalHub.h"
#include "platform/tween/Tween.h"

namespace Arena {

BallBase::BallBase()
    : coloringSignal(Platform::SignalHub::Get<ColoringSignal>()),
      swapTeamSignal(Platform::SignalHub::Get<SwapTeamSignal>()),
      addNewSpawnBallPointSignal(Platform::SignalHub::Get<AddNewSpawnBallPointSignal>()) {}

BallBase::~BallBase() = default;

void BallBase::VisitFields(Platform::FieldVisitor& v) {
    v.Field("BallSpeedData", BallSpeedData);
    v.Field("CurrentUnit", CurrentUnit);
    v.Field("CollisionListener", CollisionListener);
    v.Field("PaintingBallHolder", PaintingBallHolder);
    v.Field("SplatoonEffectHolder", SplatoonEffectHolder);
    v.Field("MeshRenderer", MeshRenderer);
    v.Field("TeamID", teamID);
}

void BallBase::OnCreate() {
    // Once per ball object: a pooled ball reused later keeps the speed of
    // the mode it was created in.
    layer = CharacterLayerMask;
    if (BallSpeedData) {
        speed = BallSpeedData->HardMode() ? BallSpeedData->HardModeSpeed()
                                          : BallSpeedData->StandartSpeed();
    } else {
        Platform::Log::Error("balls", "[{}] {}.BallSpeedData is not set on the ball template",
                             GetSceneObject().Path(), Platform::TypeNameOf(*this));
    }
    if (!CollisionListener)
        Platform::Log::Error("balls", "[{}] {}.CollisionListener is not set on the ball template",
                             GetSceneObject().Path(), Platform::TypeNameOf(*this));
    // Subscribed with the ball (pooled balls are made at the level's load)
    // rather than at its first throw mid-battle; contacts count only while
    // it listens, from a throw to its burst.
    SubscribeToTrigger();
    if (!MeshRenderer)
        Platform::Log::Error("balls", "[{}] {}.MeshRenderer is not set on the ball template",
                             GetSceneObject().Path(), Platform::TypeNameOf(*this));
}

void BallBase::OnDestroy() {
    Unsubscribe();
    if (subscribed && CollisionListener)
        CollisionListener->TriggerEnterEvent.Unsubscribe(this, &BallBase::TriggerEnter);
    subscribed = false;
}

void BallBase::Initialize() {
    Platform::Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(0.0f));
    Platform::Tween::LocalScale(t, 1.0f, GrowInSeconds).SetEase(Platform::Ease::OutBounce);
}

void BallBase::OnPrewarm() {
    SubscribeToTrigger();
}

void BallBase::SubscribeToTrigger() {
    if (CollisionListener && !subscribed) {
        CollisionListener->TriggerEnterEvent.Subscribe(this, &BallBase::TriggerEnter);
        subscribed = true;
    }
}

void BallBase::Shoot() {
    // Kept for the ball's life (a pooled ball is thrown again and again); a
    // listener set after the ball was made is subscribed here.
    SubscribeToTrigger();
    listening = true;
    flying = true;
    StartRoutine(FlyingSimulation());
}

Platform::Routine BallBase::FlyingSimulation() {
    while (true) {
        Platform::Transform& t = GetTransform();
        float deltaTime = GetScene().GetTime().deltaTime;
        t.SetPosition(t.Position() + t.Forward() * ((speed + AddSpeed) * deltaTime));
        lifeTimePassed += deltaTime;
        float lifeTime = BallSpeedData ? BallSpeedData->LifeTime() : 0.0f;
        if (lifeTimePassed >= lifeTime) {
            Explosion();
            co_return;
        }
        co_await Platform::WaitForEndOfFrame();
    }
}

void BallBase::TriggerEnter(Platform::Transform& obj) {
    if (!listening) return;
    UnitBase* thrower = CurrentUnit.Get();
    if (thrower && &obj == &thrower->GetTransform()) return;
    if (thrower && obj.Parent() == &thrower->GetTransform()) return;
    // Only components on the collider's own object count.
    Platform::SceneObject& other = obj.GetSceneObject();
    if (UnitBase* unit = other.GetComponent<UnitBase>(); unit && unit->TeamID() == TeamID()) return;
    if (other.GetComponent<BallBase>()) return;
    if (other.GetComponent<DisableSpawnersArea>()) return;
    HitUnit(obj);
}

void BallBase::ConvertUnit(UnitBase& unit) {
    if (BallBase* carried = unit.BallInHand.Get(); carried && carried->MeshRenderer)
        coloringSignal->Dispatch(&carried->MeshRenderer->GetMaterial(), TeamID());
    if (unit.SkinnedMeshRenderer)
        coloringSignal->Dispatch(&unit.SkinnedMeshRenderer->GetMaterial(), TeamID());
    swapTeamSignal->Dispatch(&unit, TeamID());
}

void BallBase::Explosion() {
    Platform::Transform& t = GetTransform();
    Platform::Scene& scene = GetScene();
    auto& pool = scene.GetService<Platform::ObjectPool>();
    if (SplatoonEffectHolder) {
        // From the pool, where the splash returns when it has played out;
        // last among the roots as a fresh one would be, so splashes landing
        // in the same frame paint in the order they burst.
        Platform::SceneObject& splat =
            pool.Spawn(*SplatoonEffectHolder, t.Position(), glm::quat(1, 0, 0, 0),
                       Platform::ObjectPool::Place::Last);
        if (auto* holder = splat.GetComponent<Arena::SplatoonEffectHolder>()) {
            Platform::Color color =
                MeshRenderer ? MeshRenderer->GetMaterial().GetColor(Platform::Material::MainColor)
                             : Platform::Color(1.0f);
            holder->SetColor(color);
        }
    }
    Unsubscribe();
    CurrentUnit.Reset();
    Platform::Tween::KillAll(t);
    StopAllRoutines();
    flying = false;
    lifeTimePassed = 0.0f;
    pool.Despawn(GetSceneObject());
}

void BallBase::Unsubscribe() {
    listening = false;
}

}  // namespace Arena
