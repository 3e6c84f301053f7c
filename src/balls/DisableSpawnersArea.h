#pragma once
// DisableSpawnersArea: a ball-diving volume. A free ball (flying or lying,
// not carried) that enters it turns nose-down within DiveSeconds, so a
// flying ball dives to the ground instead of crossing the area. The ball
// passes through the volume itself. The object needs a trigger collider and
// a kinematic Rigidbody.
#include "platform/scene/Component.h"

namespace Arena {

class DisableSpawnersArea : public Platform::Component {
public:
    static constexpr float DiveSeconds = 0.3f;

    void OnCreate() override;
    void OnTriggerEnter(Platform::Collider& other) override;
};

}  // namespace Arena
