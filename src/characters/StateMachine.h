#pragma once
// A finite-state machine whose states are objects registered under a key.
//
// SetState(k) runs, in order: the current state's OnExit, the new state's
// OnEnter, then OnStateChange with the key of the state that is current
// *after* OnEnter. There is no same-state check (re-entering k exits and
// enters it again), and a state may switch again from inside its OnEnter:
// the inner switch completes first and the outer call then reports the
// final state a second time, so listeners never hear a state that was left
// during its own entry.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <type_traits>

#include "characters/IState.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Log.h"
#include "platform/services/Event.h"

namespace Arena {

template <class T>
class StateMachine {
public:
    StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Listeners hear the key of the current state after every switch.
    Platform::Event<T> OnStateChange;

    // Registers `state` under its key; a second state for a key is refused
    // with an error and the first one stays. Returns whether it was added.
    bool AddState(std::unique_ptr<IState<T>> state) {
        T key = state->StateType();
        if (states.count(key)) {
            Platform::Log::Error("characters",
                                 "StateMachine: a state is already registered under {}; "
                                 "the second one is ignored",
                                 KeyText(key));
            return false;
        }
        states.emplace(key, std::move(state));
        return true;
    }

    // Switches to the state registered under `stateType`. An unknown key is
    // refused with an error before anything happens: the current state is
    // not exited and stays current. Returns whether the switch ran.
    bool SetState(T stateType) {
        auto it = states.find(stateType);
        if (it == states.end()) {
            Platform::Log::Error("characters",
                                 "StateMachine: no state is registered under {}; "
                                 "the current state stays",
                                 KeyText(stateType));
            return false;
        }
        if (currentState) currentState->OnExit();
        currentState = it->second.get();
        currentState->OnEnter();
        // Read again: OnEnter may have switched on.
        if (OnStateChange.Count() > 0) OnStateChange.Raise(currentState->StateType());
        return true;
    }

    // Ticks the current state. Ticking before any state is current is a
    // usage error; StateMachineObject prevents it.
    void Tick() {
        if (currentState) currentState->Tick();
    }

    IState<T>* CurrentState() const { return currentState; }
    IState<T>* GetState(T key) const {
        auto it = states.find(key);
        return it == states.end() ? nullptr : it->second.get();
    }
    std::size_t StateCount() const { return states.size(); }

private:
    static std::string KeyText(T key) {
        if constexpr (std::is_enum_v<T>)
            return fmt::format("<color=orange>{}</color>", Platform::NameOf(key));
        else
            return fmt::format("key {}", key);
    }

    IState<T>* currentState = nullptr;
    std::map<T, std::unique_ptr<IState<T>>> states;
};

}  // namespace Arena
