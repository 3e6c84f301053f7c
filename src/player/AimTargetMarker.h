#pragma once
// AimTargetMarker: the ring at the feet of the enemy the aim holds, so the
// player sees where a throw will go before lifting the finger. It sits on
// the root of the marker object and shows its first child (the ring) only
// while the aim runs and has a target; the ring turns slowly so it catches
// the eye.
#include "platform/scene/Component.h"

namespace Arena {

class AimTargetMarker : public Platform::Component {
public:
    // After the game systems' frame, so the ring stands where the aim looked.
    static constexpr int ExecutionOrder = 100;

    // Degrees per second the ring turns about the vertical.
    float spinSpeed = 90.0f;
    // Lift above the target's feet, so the ring does not sink into the floor.
    float heightAboveFeet = 0.03f;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("spinSpeed", spinSpeed);
        v.Field("heightAboveFeet", heightAboveFeet);
    }
    void LateUpdate() override;

    // Whether the ring shows now.
    bool Showing() const;
};

}  // namespace Arena
