#pragma once
// StateMachinesSystem: stops and restarts every character's walking on
// EnableAllStateMachinesSignal. The characters' machines keep running; only
// their navigation agents' speed changes (AgentSpeed or 0).
#include <memory>

#include "data/EnableAllStateMachinesSignal.h"
#include "framework/bootstrap/GameSystem.h"

namespace Arena {

class StateMachinesSystem : public Vantor::GameSystem {
public:
    // Units per second of every character's agent while moving is allowed.
    static constexpr float AgentSpeed = 3.5f;

    void OnInit() override;
    void EnableStateMachines(bool isActive);

    void OnDestroy() override;

private:
    std::weak_ptr<EnableAllStateMachinesSignal> signal;
    Platform::SubscriptionId subscription = 0;
};

}  // namespace Arena
