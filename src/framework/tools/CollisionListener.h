#pragma once
// CollisionListener: re-publishes the physics contacts of its object as
// events carrying the other object's transform, so that other components
// (a ball, the pick-up) can listen without being on the collider's object.
//
//   CollisionEnterEvent / CollisionExitEvent: a body began / stopped
//     touching this object's collider (the transform of the body hit);
//   TriggerEnterEvent / TriggetExitEvent: another collider entered / left
//     this object's trigger volume (that collider's transform).
// An event without subscribers is not raised, and the physics world makes
// no pair for contacts of a kind nobody subscribes to (a character's
// capsule against the level, when nobody listens to its collisions). A
// subscription reaches the physics world at once: a contact that begins at
// the next step raises its enter, one already touching raises none (as if
// the pair had been followed all along) and raises its exit when it ends.
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/services/Event.h"

namespace Vantor::Tools {

class CollisionListener : public Platform::Component {
public:
    Platform::Event<Platform::Transform&> CollisionEnterEvent;
    Platform::Event<Platform::Transform&> CollisionExitEvent;
    Platform::Event<Platform::Transform&> TriggerEnterEvent;
    Platform::Event<Platform::Transform&> TriggetExitEvent;

    CollisionListener();
    ~CollisionListener() override;
    CollisionListener(const CollisionListener&) = delete;
    CollisionListener& operator=(const CollisionListener&) = delete;

    void OnCollisionEnter(const Platform::Collision& collision) override;
    void OnCollisionExit(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;
    // Collisions while either collision event has subscribers, triggers
    // while either trigger event has.
    std::uint32_t HeardContacts(std::uint32_t typeHooks) const override;

private:
    static void SubscriptionsChanged(void* self);

    std::uint32_t told = 0;  // what the physics world was last told
};

}  // namespace Vantor::Tools
