/*
 * Moves a ball from a spawner to a character's hand when the character's trigger forwarder reports
 * a contact. OnStart subscribes PickUp, which tests spawner, hand and ball in turn and changes
 * nothing unless all of them pass; OnDestroy undoes the subscription. A transfer touches three
 * objects, so ball, character and spawner slot must change in the same call.
 */
#include "balls/PickUpBall.h"

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "characters/UnitBase.h"
#include "framework/tools/CollisionListener.h"
#include "platform/animation/Animator.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(PickUpBall)

void PickUpBall::VisitFields(Platform::FieldVisitor& v) {
    v.Field("UnitBase", UnitBase);
    v.Field("CollisionListener", CollisionListener);
}

void PickUpBall::OnStart() {
    if (!UnitBase || !CollisionListener) {
        Platform::Log::Error("balls", "[{}] PickUpBall needs UnitBase and CollisionListener set",
                             GetSceneObject().Path());
        return;
    }
    if (!subscribed) {
        CollisionListener->TriggerEnterEvent.Subscribe(this, &PickUpBall::PickUp);
        subscribed = true;
    }
    // The hand holds one ball at a time: its place is made now, not at the
    // first pick-up mid-battle.
    if (Platform::Transform* hand = UnitBase->BallPositionInHeand.Get())
        GetScene().ReserveChildren(hand->GetSceneObject(), 1);
}

void PickUpBall::OnDestroy() {
    // The listener may already be gone when this component is destroyed, so the reference is
    // tested again.
    if (subscribed && CollisionListener)
        CollisionListener->TriggerEnterEvent.Unsubscribe(this, &PickUpBall::PickUp);
    subscribed = false;
}

void PickUpBall::PickUp(Platform::Transform& obj) {
    Arena::UnitBase* unit = UnitBase.Get();
    if (!unit) return;
    BallSpawner* spawner = obj.GetSceneObject().GetComponent<BallSpawner>();
    if (!spawner) return;
    Platform::Transform* hand = unit->BallPositionInHeand.Get();
    // An empty hand is one with nothing under the anchor.
    if (!hand || hand->ChildCount() > 0) return;
    BallBase* ball = spawner->HasBall() ? spawner->BallSlot.Get() : nullptr;
    // A ball with a CurrentUnit is already held by a character, even if the slot still points to
    // it.
    if (!ball || ball->CurrentUnit) return;
    if (ball->TeamID() != unit->TeamID()) return;

    ball->CurrentUnit = Platform::Ref<Arena::UnitBase>(unit);
    ball->SetTeamID(unit->TeamID());
    Platform::Transform& t = ball->GetTransform();
    // The parent is set first: the zero position and angles then count from the hand, which puts
    // the ball exactly on the anchor, turned with it.
    t.SetParent(hand);
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalEulerAngles(glm::vec3(0.0f));
    if (unit->Animator) unit->Animator->SetBool("Has Ball", true);
    unit->BallInHand = Platform::Ref<BallBase>(ball);
    spawner->BallSlot.Reset();
}

}  // namespace Arena
