#pragma once
// Animator: named parameters the game sets (the contract with the
// character assets) and a procedural pose driver for characters built from
// primitive parts.
//
// Parameters: float, int, bool and trigger, created by their first Set.
// A trigger is a bool that stays set until the pose driver consumes it or
// ResetTrigger clears it; GetBool/SetBool also read and write triggers. A
// Get of a parameter never set returns 0 / false.
//
// Pose driver. It looks for bone objects anywhere under the animator's
// object by name, or takes them from BoneMap (role name -> object) where the
// names differ:
//   "Hips", "Spine", "Chest", "Head", "UpperArm.L", "UpperArm.R",
//   "LowerArm.L", "LowerArm.R", "Hand.R", "UpperLeg.L", "UpperLeg.R",
//   "LowerLeg.L", "LowerLeg.R"
// Any bone may be missing; the driver poses the ones it finds. Bones are
// authored in their rest pose with their local axes like the character's
// (X right, Y up, Z forward), limbs hanging down (-Y) from their joints. At
// OnStart the driver records each bone's local rotation and position as its
// rest pose, and from then on writes, every frame,
//   local rotation = rest rotation * driver rotation,  local position = rest
// (the hips bob a little while walking). It reads:
//   "Move"     float 0..1: walk cycle, blended by the value
//   "Has Ball" bool: carrying pose, right arm raised holding the ball
//   "Throw"    trigger (or bool, on its rising edge): a 0.4 s throw swing of
//              the right arm; a trigger is consumed when the swing starts
//   "Dancing"  bool: dance
// and breathes gently when idle. Poses cross-fade over about 0.15 s.
//
// It runs in LateUpdate, before other components' LateUpdate, so those see
// this frame's pose. A disabled animator (a ragdoll) writes nothing; enabled
// again it brings the bones back to the driven pose.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {

// One entry of Animator::BoneMap: which object plays a bone role.
struct AnimatorBone {
    std::string Bone;  // a role name from the list above, e.g. "UpperArm.R"
    Ref<Transform> Target;
    void VisitFields(FieldVisitor& v) {
        v.Field("Bone", Bone);
        v.Field("Target", Target);
    }
};

class Animator : public Component {
public:
    static constexpr int ExecutionOrder = -1000;
    // Seconds of the throw swing.
    static constexpr float ThrowSwingTime = 0.4f;

    // Playback rate of the pose driver: 1 normal, 0 frozen.
    float speed = 1.0f;
    // Walk cycles per second at "Move" = 1.
    float WalkCyclesPerSecond = 1.6f;
    std::vector<AnimatorBone> BoneMap;

    // --- Parameters ---
    void SetFloat(std::string_view name, float value);
    // Moves the float towards `value`, reaching about 63% of the gap in
    // `dampTime` seconds; call once per frame with the frame's delta time.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, std::int32_t value);
    std::int32_t GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;

    // --- Pose driver state, for tests and tools ---
    bool IsThrowing() const { return throwTime >= 0.0f; }
    // The bone playing `role`, or nullptr.
    Transform* FindBone(std::string_view role) const;

    void OnStart() override;
    void OnEnable() override;
    void LateUpdate() override;
    void VisitFields(FieldVisitor& v) override;
    void CheckFields(std::vector<FieldProblem>& problems) const override;

private:
    enum class Kind : std::uint8_t { Float, Int, Bool, Trigger };
    struct Parameter {
        std::string name;
        Kind kind = Kind::Float;
        float f = 0.0f;
        std::int32_t i = 0;
        bool b = false;
    };
    enum BoneRole : int {
        Hips,
        Spine,
        Chest,
        Head,
        UpperArmL,
        UpperArmR,
        LowerArmL,
        LowerArmR,
        HandR,
        UpperLegL,
        UpperLegR,
        LowerLegL,
        LowerLegR,
        BoneCount
    };
    struct Bone {
        Ref<Transform> transform;
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restPosition{0.0f};
        // The driver angles last turned into a rotation, and the local
        // rotation that gave: while both still hold, the bone already has
        // this frame's rotation and the conversion is skipped.
        glm::vec3 writtenEuler{0.0f};
        glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool written = false;
    };
    struct Pose {
        std::array<glm::vec3, BoneCount> euler{};  // degrees, per bone
        float hipsLift = 0.0f;                     // world units
    };

    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    Parameter& Obtain(std::string_view name, Kind kind);
    void BindBones();
    void Advance(float deltaTime);
    Pose Compose() const;
    void Write(const Pose& pose);

    static constexpr std::size_t ReservedParameters = 16;
    std::vector<Parameter> parameters;
    std::array<Bone, BoneCount> bones;
    bool bound = false;
    // Driver clock and cross-fade weights (0..1).
    float clock = 0.0f;
    float walkPhase = 0.0f;
    float walkWeight = 0.0f;
    float carryWeight = 0.0f;
    float danceWeight = 0.0f;
    float throwTime = -1.0f;  // seconds into the swing; < 0 when none
    bool throwWasSet = false;
};

}  // namespace Platform
