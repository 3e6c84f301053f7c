#pragma once
// CollisionListener: re-publishes the physics contacts of its object as
// events carrying the other object's transform, so that other components
// (a ball, the pick-up) can listen without being on the collider's object.
//
//   CollisionEnterEvent / CollisionExitEvent: a body began / stopped
//     touching this object's collider (the transform of the body hit);
//   TriggerEnterEvent / TriggetExitEvent: another collider entered / left
//     this object's trigger volume (that collider's transform).
// An event without subscribers is not raised.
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

    void OnCollisionEnter(const Platform::Collision& collision) override;
    void OnCollisionExit(const Platform::Collision& collision) override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;
};

}  // namespace Vantor::Tools
