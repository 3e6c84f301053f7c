/*
 * Every dispatch of EnableAllStateMachinesSignal becomes a speed write on the navigation agents of
 * the units in game->UnitBases, from the subscription in OnInit until OnDestroy removes it. Units
 * without an agent are passed over.
 */
#include "flow/StateMachinesSystem.h"

#include "characters/UnitBase.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/services/SignalHub.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(StateMachinesSystem)

void StateMachinesSystem::OnInit() {
    auto hubSignal = Platform::SignalHub::Get<EnableAllStateMachinesSignal>();
    signal = hubSignal;
    subscription = hubSignal->AddListener([this](bool isActive) { EnableStateMachines(isActive); });
}

void StateMachinesSystem::EnableStateMachines(bool isActive) {
    for (const auto& unit : game->UnitBases)
        if (UnitBase* u = unit.Get())
            if (Platform::NavMeshAgent* agent = u->NavMeshAgent.Get())
                agent->speed = isActive ? AgentSpeed : 0.0f;
}

void StateMachinesSystem::OnDestroy() {
    // The weak pointer doesn't keep the signal alive; once it has expired, there is no listener
    // left to remove.
    if (auto hubSignal = signal.lock()) hubSignal->RemoveListener(subscription);
}

}  // namespace Arena
