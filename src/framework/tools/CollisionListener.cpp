/*
 * Turns the physics callbacks of one component into events and tells the physics world which kinds
 * of contact are worth following. Each change of subscriptions runs SubscriptionsChanged, which
 * recomputes the wanted kinds through HeardContacts and reports only a real change. Contacts then
 * arrive in the four hooks, which pass on the other object's transform.
 */
#include "framework/tools/CollisionListener.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor::Tools {
namespace {

void RaiseIfHeard(Platform::Event<Platform::Transform&>& event, Platform::Transform& other) {
    if (event.Count() > 0) event.Raise(other);
}

}  // namespace

CollisionListener::CollisionListener() {
    // The event keeps `this` as the callback's argument, so the component must stay at its address
    // while watched.
    CollisionEnterEvent.WatchSubscriptions(&CollisionListener::SubscriptionsChanged, this);
    CollisionExitEvent.WatchSubscriptions(&CollisionListener::SubscriptionsChanged, this);
    TriggerEnterEvent.WatchSubscriptions(&CollisionListener::SubscriptionsChanged, this);
    TriggetExitEvent.WatchSubscriptions(&CollisionListener::SubscriptionsChanged, this);
}

CollisionListener::~CollisionListener() {
    // The events go with this component; their last removals tell nobody.
    CollisionEnterEvent.WatchSubscriptions(nullptr, nullptr);
    CollisionExitEvent.WatchSubscriptions(nullptr, nullptr);
    TriggerEnterEvent.WatchSubscriptions(nullptr, nullptr);
    TriggetExitEvent.WatchSubscriptions(nullptr, nullptr);
}

std::uint32_t CollisionListener::HeardContacts(std::uint32_t typeHooks) const {
    std::uint32_t heard = 0;
    // Enter and exit share one flag: a lone exit subscriber still needs the pair followed from its
    // start.
    if (CollisionEnterEvent.Count() > 0 || CollisionExitEvent.Count() > 0)
        heard |= Platform::HearsCollisions;
    if (TriggerEnterEvent.Count() > 0 || TriggetExitEvent.Count() > 0)
        heard |= Platform::HearsTriggers;
    // The caller's mask can only remove kinds: with trigger subscribers alone, a mask holding just
    // HearsCollisions gives 0.
    return heard & typeHooks;
}

void CollisionListener::SubscriptionsChanged(void* self) {
    auto& listener = *static_cast<CollisionListener*>(self);
    std::uint32_t now = listener.HeardContacts(Platform::HearsAllContacts);
    // Only a switch between none and some subscribers of a kind matters: adding an exit subscriber
    // beside an enter subscriber leaves the mask equal and stops here.
    if (now == listener.told) return;
    listener.told = now;
    // Subscribers come through the scene, so the listener is on an object;
    // a scene being torn down has nothing left to re-filter.
    Platform::Scene& scene = listener.GetScene();
    if (scene.IsShuttingDown()) return;
    // A scene without a physics world is accepted; the new mask is then merely remembered in
    // `told`.
    if (auto* physics = scene.TryGetService<Platform::PhysicsWorld>())
        physics->ContactHearingChanged(listener.GetSceneObject());
}

void CollisionListener::OnCollisionEnter(const Platform::Collision& collision) {
    RaiseIfHeard(CollisionEnterEvent, collision.GetTransform());
}

void CollisionListener::OnCollisionExit(const Platform::Collision& collision) {
    RaiseIfHeard(CollisionExitEvent, collision.GetTransform());
}

void CollisionListener::OnTriggerEnter(Platform::Collider& other) {
    RaiseIfHeard(TriggerEnterEvent, other.GetTransform());
}

void CollisionListener::OnTriggerExit(Platform::Collider& other) {
    RaiseIfHeard(TriggetExitEvent, other.GetTransform());
}

PLATFORM_REGISTER_COMPONENT(CollisionListener)

}  // namespace Vantor::Tools
