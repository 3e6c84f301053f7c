#pragma once
// HipRegdollComponent: keeps its object above a bone. Every frame the object
// goes to the bone's place on the ground plane, one unit above its parent's
// origin: world x and z of the bone, then local height 1. Under the
// character's root it follows a sliding ragdoll across the floor, carrying
// the followers' targets with it.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Transform;
}

namespace Arena {

class HipRegdollComponent : public Platform::Component {
public:
    // Local height of the object above its parent's origin.
    static constexpr float Height = 1.0f;

    // The bone to stay above (the hips).
    Platform::Ref<Platform::Transform> targetBone;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;
    void Update() override;
};

}  // namespace Arena
