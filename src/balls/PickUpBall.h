#pragma once
// PickUpBall: on every character. Touching a spawner of the character's own
// team whose ball lies free, with an empty hand, puts the ball into the hand
// anchor, sets the animator's "Has Ball" and releases the spawner into its
// cool-down. Only the entering contact counts: a character standing on an
// empty spawner must step off and on again once the new ball lies there.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Transform;
}

namespace Vantor::Tools {
class CollisionListener;
}

namespace Arena {

class UnitBase;

class PickUpBall : public Platform::Component {
public:
    Platform::Ref<Arena::UnitBase> UnitBase;
    // The character's trigger forwarder.
    Platform::Ref<Vantor::Tools::CollisionListener> CollisionListener;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void PickUp(Platform::Transform& obj);
    bool subscribed = false;
};

}  // namespace Arena
