#pragma once
// A scene component that owns one StateMachine<T>.
//
// The first time it is enabled it builds its states (GetComponents, Init,
// LoadStates) and subscribes the debug mirror `currentState`; on every
// enable it selects the initial state; every frame while enabled it ticks
// the current state. Disabling stops the ticks and leaves the current state
// as it is (not exited); re-enabling re-enters the initial state.
#include "characters/StateMachine.h"
#include "platform/scene/Component.h"

namespace Arena {

template <class T>
class StateMachineObject : public Platform::Component {
public:
    // Debug mirror of the current state's key, written only by the machine's
    // reports; shown read-only by the inspector.
    T currentState{};
    // True once the states have been built (at the end of the first enable);
    // never reset.
    bool isEnabled = false;

    void OnEnable() override {
        if (!isEnabled) {
            GetComponents();
            Init();
            LoadStates();
            machine.OnStateChange.Subscribe(this, &StateMachineObject::MirrorState);
        }
        SetInitialState();
        isEnabled = true;
    }

    void Update() override { machine.Tick(); }

    void VisitFields(Platform::FieldVisitor& v) override {
        Component::VisitFields(v);
        v.Field("currentState", currentState);
    }

protected:
    StateMachine<T>& GetStateMachine() { return machine; }
    const StateMachine<T>& GetStateMachine() const { return machine; }

    virtual void SetInitialState() = 0;
    virtual void GetComponents() = 0;
    virtual void Init() = 0;
    virtual void LoadStates() = 0;

private:
    void MirrorState(T key) { currentState = key; }

    StateMachine<T> machine;
};

}  // namespace Arena
