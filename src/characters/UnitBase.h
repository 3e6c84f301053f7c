#pragma once
// UnitBase: the character model every subsystem talks to, for the player's
// character and the computer's alike. Which one the player steers is decided
// only by GameData.Player and by the state of its machine.
//
// The references are set on the character template and never written by
// code; TeamID changes only through SetTeamID; Fallen, Target, FreeBall and
// BallInHand are the live links of carrying and of the AI.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Transform;
class NavMeshAgent;
class SkinnedMeshRenderer;
class Animator;
class ParticleEffect;
class Rigidbody;
}  // namespace Platform

namespace Vantor::Tools {
class CollisionListener;
}

namespace Arena {

class UnitStateMachine;
class WeightController;
class BallBase;

class UnitBase : public Platform::Component {
public:
    // The ragdoll needs at least this many bodies; entry 8 anchors SouilIn.
    static constexpr std::size_t MinRegdollBones = 9;
    static constexpr std::size_t SouilInBoneIndex = 8;

    // Team the character belongs to (the numbers of the team colours and
    // spawn areas).
    std::int32_t TeamID() const { return teamID; }
    // Sets the team; recolouring and team-list moves are the caller's.
    void SetTeamID(std::int32_t id) { teamID = id; }

    // Hand anchor: a carried ball is parented to it, and a throw flies along
    // its forward axis.
    Platform::Ref<Platform::Transform> BallPositionInHeand;
    Platform::Ref<Platform::NavMeshAgent> NavMeshAgent;
    Platform::Ref<Vantor::Tools::CollisionListener> CollisionListener;
    // Body mesh; its one material takes the team colour.
    Platform::Ref<Platform::SkinnedMeshRenderer> SkinnedMeshRenderer;
    // Parameters "Move" (float), "Has Ball", "Throw", "Dancing" (bool).
    Platform::Ref<Platform::Animator> Animator;
    // The character's brain.
    Platform::Ref<Arena::UnitStateMachine> UnitStateMachine;
    // The active-ragdoll weight controller: one blend weight for the
    // followers on the bones (none: the fall is a plain ragdoll).
    Platform::Ref<Arena::WeightController> WeightController;
    // Played the moment the character is knocked down.
    Platform::Ref<Platform::ParticleEffect> WowEffect;
    // Played two seconds into the fall, half a unit above ragdoll bone 8.
    Platform::Ref<Platform::ParticleEffect> SouilIn;
    // Played the moment the character is knocked down.
    Platform::Ref<Platform::ParticleEffect> SouilOut;
    // Ragdoll bodies: kinematic while animated, physical while fallen.
    std::vector<Platform::Ref<Platform::Rigidbody>> RegdollBones;

    // True while the character lies as a ragdoll.
    bool Fallen = false;
    // The character of another team this AI character means to throw at.
    Platform::Ref<UnitBase> Target;
    // The ball this AI character is walking to.
    Platform::Ref<BallBase> FreeBall;
    // The ball the character carries.
    Platform::Ref<BallBase> BallInHand;

    void VisitFields(Platform::FieldVisitor& v) override;
    // Logs one error per missing template reference, naming the object.
    void OnCreate() override;

private:
    std::int32_t teamID = 0;
};

}  // namespace Arena
