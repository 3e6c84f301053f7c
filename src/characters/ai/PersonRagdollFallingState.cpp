#include "characters/ai/PersonRagdollFallingState.h"

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace Arena {

namespace {
// How far from where the body lies a place to stand up is looked for on the
// navigation mesh (a body may roll against a wall, off the walkable area).
constexpr float StandUpSearchRadius = 3.0f;
}  // namespace

PersonRagdollFallingState::PersonRagdollFallingState(StateMachine<PersonStates>& machine,
                                                     PersonStates key, UnitBase* thisUnit,
                                                     GameData* game)
    : IState(machine, key), thisUnit(thisUnit), game(game) {}

void PersonRagdollFallingState::OnEnter() {
    UnitBase& unit = *thisUnit;
    unit.Fallen = true;
    souilIn = false;
    if (unit.WowEffect) unit.WowEffect->Play();
    if (unit.SouilOut) unit.SouilOut->Play();
    timePassed = 0.0f;
    if (unit.Animator) unit.Animator->SetEnabled(false);
    if (unit.NavMeshAgent) unit.NavMeshAgent->SetEnabled(false);
    // Physics takes the body over where it stands. Bones the template keeps
    // out of the physics world while the character stands (nothing there
    // for them to meet) come in now, at the pose the animator left, at rest.
    bonesOutWhileStanding = 0;
    for (std::size_t i = 0; i < unit.RegdollBones.size(); ++i) {
        Platform::Rigidbody* bone = unit.RegdollBones[i].Get();
        if (!bone) continue;
        if (!bone->DetectCollisions() && i < MaxRememberedBones)
            bonesOutWhileStanding |= std::uint64_t{1} << i;
        bone->SetKinematic(false);
        bone->SetDetectCollisions(true);
    }
}

void PersonRagdollFallingState::Tick() {
    // The fall clock only runs during the battle: before the countdown ends
    // (and all through the tutorial) a fallen character stays down.
    if (!game || !game->StartToBattle) return;
    UnitBase& unit = *thisUnit;
    timePassed += unit.GetScene().GetTime().deltaTime;
    if (timePassed < SouilInTime) return;
    if (!souilIn) {
        souilIn = true;
        if (unit.SouilIn && unit.RegdollBones.size() > UnitBase::SouilInBoneIndex &&
            unit.RegdollBones[UnitBase::SouilInBoneIndex]) {
            glm::vec3 anchor =
                unit.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform().Position();
            unit.SouilIn->GetTransform().SetPosition(anchor + glm::vec3(0.0f, SouilInHeight, 0.0f));
            unit.SouilIn->Play();
        }
    }
    if (timePassed >= StandUpTime) stateMachine.SetState(PersonStates::FindFreeBall);
}

void PersonRagdollFallingState::OnExit() {
    UnitBase& unit = *thisUnit;
    // Back to the animation, and out of the physics world again if they
    // were (their objects keep the pose they lie in).
    for (std::size_t i = 0; i < unit.RegdollBones.size(); ++i) {
        Platform::Rigidbody* bone = unit.RegdollBones[i].Get();
        if (!bone) continue;
        if (i < MaxRememberedBones && (bonesOutWhileStanding >> i & 1u) != 0)
            bone->SetDetectCollisions(false);
        bone->SetKinematic(true);
    }
    bonesOutWhileStanding = 0;
    StandUpWhereItLies();
    if (unit.Animator) unit.Animator->SetEnabled(true);
    if (Platform::NavMeshAgent* agent = unit.NavMeshAgent.Get()) {
        agent->SetEnabled(true);
        // The agent keeps its destination across a disable; a character
        // that gets up must not walk on to where it was going before the hit.
        agent->ResetPath();
    }
    unit.Fallen = false;
}

void PersonRagdollFallingState::StandUpWhereItLies() {
    // The ragdoll may have rolled away from the character's root; the
    // animator poses the body from the root, so the root goes to where the
    // body lies (the middle of its bodies on the ground plane) before the
    // agent rejoins the mesh there.
    UnitBase& unit = *thisUnit;
    glm::vec3 sum{0.0f};
    int count = 0;
    for (auto& bone : unit.RegdollBones) {
        if (!bone) continue;
        sum += bone->GetTransform().Position();
        ++count;
    }
    if (count == 0) return;
    Platform::Transform& root = unit.GetTransform();
    glm::vec3 lying{sum.x / count, root.Position().y, sum.z / count};
    Platform::Navigation* navigation = unit.GetScene().TryGetService<Platform::Navigation>();
    if (navigation && navigation->HasMesh()) {
        Platform::NavMeshHit hit;
        if (!navigation->SamplePosition(lying, StandUpSearchRadius, hit))
            return;  // stays where it fell
        lying = hit.position;
    }
    root.SetPosition(lying);
}

}  // namespace Arena
