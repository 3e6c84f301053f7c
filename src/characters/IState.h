#pragma once
// One state of a StateMachine<T>: entered, ticked every frame while current,
// exited. A state keeps its working data (timers, targets) in its own fields;
// they survive from one entry to the next unless its OnEnter resets them.
namespace Arena {

template <class T>
class StateMachine;

template <class T>
class IState {
public:
    IState(StateMachine<T>& machine, T type) : stateMachine(machine), stateType(type) {}
    virtual ~IState() = default;
    IState(const IState&) = delete;
    IState& operator=(const IState&) = delete;

    // The key this state is registered under and reported as.
    T StateType() const { return stateType; }

    virtual void Tick() = 0;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;

protected:
    // The machine this state switches when it decides on a transition.
    StateMachine<T>& stateMachine;

private:
    T stateType;
};

}  // namespace Arena
