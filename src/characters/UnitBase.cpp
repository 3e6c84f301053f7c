/*
 * Publishes the character's template fields by name and checks them when the character is created.
 * The check only reports: creation goes on after a missing reference, so one pass can log several
 * errors for the same object. The fields are put to use elsewhere, by the state machine and the
 * ball code.
 */
#include "characters/UnitBase.h"

#include "characters/UnitStateMachine.h"
#include "characters/physics/WeightController.h"
#include "framework/tools/CollisionListener.h"
#include "platform/animation/Animator.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(UnitBase)

void UnitBase::VisitFields(Platform::FieldVisitor& v) {
    // The visitor works on the private field directly, without SetTeamID. Target, FreeBall and
    // BallInHand are links made during play and are not visited here.
    v.Field("TeamID", teamID);
    v.Field("BallPositionInHeand", BallPositionInHeand);
    v.Field("NavMeshAgent", NavMeshAgent);
    v.Field("CollisionListener", CollisionListener);
    v.Field("SkinnedMeshRenderer", SkinnedMeshRenderer);
    v.Field("Animator", Animator);
    v.Field("UnitStateMachine", UnitStateMachine);
    v.Field("WeightController", WeightController);
    v.Field("WowEffect", WowEffect);
    v.Field("SouilIn", SouilIn);
    v.Field("SouilOut", SouilOut);
    v.Field("RegdollBones", RegdollBones);
    v.Field("Fallen", Fallen);
}

void UnitBase::OnCreate() {
    // A template that misses a reference fails at its first use; saying so
    // at creation names the template's object instead of a later crash site.
    auto require = [this](bool present, const char* field) {
        if (!present)
            Platform::Log::Error("characters",
                                 "[{}] UnitBase.{} is not set on the character template",
                                 GetSceneObject().Path(), field);
    };
    // CollisionListener and WeightController are not in this list: PickUpBall checks a listener
    // reference of its own, and a character without a WeightController falls as a plain ragdoll.
    require(static_cast<bool>(BallPositionInHeand), "BallPositionInHeand");
    require(static_cast<bool>(NavMeshAgent), "NavMeshAgent");
    require(static_cast<bool>(SkinnedMeshRenderer), "SkinnedMeshRenderer");
    require(static_cast<bool>(Animator), "Animator");
    require(static_cast<bool>(UnitStateMachine), "UnitStateMachine");
    require(static_cast<bool>(WowEffect), "WowEffect");
    require(static_cast<bool>(SouilIn), "SouilIn");
    require(static_cast<bool>(SouilOut), "SouilOut");
    // Bone 8 is used as an index, so 8 entries (0 to 7) are one short and 9 are just enough.
    if (RegdollBones.size() < MinRegdollBones)
        Platform::Log::Error(
            "characters",
            "[{}] UnitBase.RegdollBones holds {} bodies; a character needs at least {}",
            GetSceneObject().Path(), RegdollBones.size(), MinRegdollBones);
}

}  // namespace Arena
