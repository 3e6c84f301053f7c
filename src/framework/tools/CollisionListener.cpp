#include "framework/tools/CollisionListener.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace Vantor::Tools {
namespace {

void RaiseIfHeard(Platform::Event<Platform::Transform&>& event, Platform::Transform& other) {
    if (event.Count() > 0) event.Raise(other);
}

}  // namespace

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
