#pragma once
// Fallen: the character lies as a ragdoll after a hit and gets up three
// seconds of battle time later, where it lies, to look for a ball again.
//
// Timings of one fall: knocked down at 0 s (WowEffect, SouilOut), SouilIn at
// 2 s half a unit above ragdoll bone 8, standing again at 3 s. The clock only
// runs while GameData.StartToBattle is set. The change of team is the
// caller's, not this state's.
#include <cstddef>
#include <cstdint>

#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Arena {

class UnitBase;
class GameData;

class PersonRagdollFallingState : public IState<PersonStates> {
public:
    static constexpr float SouilInTime = 2.0f;    // seconds into the fall
    static constexpr float StandUpTime = 3.0f;    // seconds into the fall
    static constexpr float SouilInHeight = 0.5f;  // above ragdoll bone 8

    PersonRagdollFallingState(StateMachine<PersonStates>& machine, PersonStates key,
                              UnitBase* thisUnit, GameData* game);

    void Tick() override;
    // Fallen set, the two knock-down effects, animator and agent off, every
    // ragdoll body physical (and in the physics world).
    void OnEnter() override;
    // The character's root brought to where the body lies, bodies animated
    // again (out of the physics world if they were before the fall),
    // animator and agent on (with no walk left over), Fallen cleared.
    void OnExit() override;

    float TimePassed() const { return timePassed; }

private:
    void StandUpWhereItLies();

    // Which ragdoll bones were out of the physics world before the fall
    // (bit i = RegdollBones[i]); they leave it again when the character
    // stands up.
    static constexpr std::size_t MaxRememberedBones = 64;
    std::uint64_t bonesOutWhileStanding = 0;

    Platform::Ref<UnitBase> thisUnit;
    Platform::Ref<GameData> game;
    float timePassed = 0.0f;
    bool souilIn = false;
};

}  // namespace Arena
