#pragma once
// Signal<Args...>: the generic typed signal behind game-level events. Each game
// signal is a class of its own with nothing added:
//
//   class SwapTeamSignal : public Platform::Signal<UnitBase*, int> {};
//
// and is reached through SignalHub::Get<SwapTeamSignal>() (SignalHub.h).
//
// Listeners all have order 0 and are called in the order they were added.
// Dispatch is synchronous: every listener has run when it returns; with no
// listeners it does nothing. During a dispatch a listener may add or remove
// listeners of this signal, remove all of them, or make the hub forget every
// signal: a listener removed before its turn is skipped, one added during the
// dispatch is first called by the next dispatch, and the signal instance stays
// alive until the dispatch returns. An object + member function added twice is
// called twice; RemoveListener(object, method) removes the most recently added
// match. Main thread only.
//
// Listeners cannot outlive what they call into:
// - a member function of a component, scene object or other Object is bound
//   to that object: once it is destroyed the listener is skipped and dropped;
// - AddListener(owner, callable) binds a callable to `owner` the same way;
// - a plain callable is bound to the running scene (ListenerScope.h) and is
//   dropped when that scene is destroyed or replaced;
// - Connect(...) takes the same arguments and returns a Subscription that
//   removes the listener when it goes (keep it as a member):
//
//   Platform::Subscription onSwap = SignalHub::Get<SwapTeamSignal>()->Connect(
//       this, &SwapTeamSystem::SpawnTeam);
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/services/detail/ListenerList.h"

namespace Platform {

// Untyped root of every signal, so the hub can hold instances of any class.
class SignalBase : public std::enable_shared_from_this<SignalBase> {
public:
    SignalBase() = default;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;
    virtual ~SignalBase() = default;

    virtual void RemoveAllListeners() = 0;
    virtual std::size_t ListenerCount() const = 0;
};

template <class... Args>
class Signal : public SignalBase {
public:
    using Listener = std::function<void(Args...)>;

    // Adds a callable, bound to the running scene; returns the id for
    // RemoveListener(id). An empty callable is ignored and gets id 0.
    SubscriptionId AddListener(Listener listener) {
        return listeners.AddCallable(std::move(listener));
    }

    // Adds a callable that lives as long as `owner` (a component, a scene
    // object, any Object).
    SubscriptionId AddListener(const Object* owner, Listener listener) {
        return listeners.AddOwned("Signal::AddListener", "listener", owner, std::move(listener));
    }

    // Adds object->*method; identity is the (object, method) pair. Bound to
    // `object` when it is an Object, else to the running scene.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::invocable<M, T*, const Args&...>
        SubscriptionId AddListener(T* object, M method) {
        return listeners.AddMethod("Signal::AddListener", object, method);
    }

    // The same three forms, removed when the returned Subscription goes.
    Subscription Connect(Listener listener) {
        return detail::Scoped(listeners, AddListener(std::move(listener)));
    }
    Subscription Connect(const Object* owner, Listener listener) {
        return detail::Scoped(listeners, AddListener(owner, std::move(listener)));
    }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::invocable<M, T*, const Args&...>
        Subscription Connect(T* object, M method) {
        return detail::Scoped(listeners, AddListener(object, method));
    }

    // Returns whether something was removed.
    bool RemoveListener(SubscriptionId id) { return listeners.Remove(id); }

    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    bool RemoveListener(T* object, M method) {
        return listeners.Remove(detail::MethodIdentity(object, method));
    }

    void RemoveAllListeners() override { listeners.Clear(); }

    std::size_t ListenerCount() const override { return listeners.Count(); }

    void Dispatch(const Args&... args) {
        // A listener may make the hub drop its reference (ForgetAll); when the
        // hub made this instance, hold it until the loop is done.
        std::shared_ptr<SignalBase> keepAlive = weak_from_this().lock();
        listeners.Call(args...);
    }

private:
    detail::ListenerList<Args...> listeners;
};

}  // namespace Platform
