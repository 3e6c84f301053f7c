#pragma once
// Event<Args...>: a multicast notification, the member form of game events
// (StateEnterEvent, TriggerEnterEvent, ...).
//
//   Event<Transform&> TriggerEnterEvent;
//   TriggerEnterEvent.Subscribe(this, &BallBase::OnTriggerEnter);
//   auto id = TriggerEnterEvent.Subscribe([](Transform& t) { ... });
//   TriggerEnterEvent.Raise(other);
//   TriggerEnterEvent.Unsubscribe(this, &BallBase::OnTriggerEnter);
//   TriggerEnterEvent.Unsubscribe(id);
//
// Semantics are those of a C# multicast delegate:
// - handlers run synchronously in the order they subscribed; raising with no
//   subscribers does nothing;
// - an object + member function subscribed twice runs twice, and
//   Unsubscribe(object, method) removes the most recently added match;
// - a handler may unsubscribe itself or any other during a raise: a removed
//   handler that has not run yet is skipped; handlers subscribed during a
//   raise first run on the next raise; a handler may raise the same event
//   again (the nested raise sees the list as it is then).
// Main thread only. The event must outlive any raise in progress: it is a
// member of a component, and components are destroyed at the end of the frame.
//
// Handlers cannot outlive what they call into: a member function of an Object
// (component, scene object, asset) is bound to it and is skipped and dropped
// once it is destroyed; Subscribe(owner, handler) binds a callable the same
// way; a plain callable is bound to the running scene (ListenerScope.h).
// Connect(...) returns a Subscription that unsubscribes when it goes:
//
//   Platform::Subscription onEnter = listener->TriggerEnterEvent.Connect(
//       this, &BallBase::OnTriggerEnter);
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/services/detail/ListenerList.h"

namespace Platform {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a callable, bound to the running scene; returns the id for
    // Unsubscribe(id). An empty handler is ignored and gets id 0, as adding
    // null to a delegate does nothing.
    SubscriptionId Subscribe(Handler handler) { return listeners.AddCallable(std::move(handler)); }

    // Adds a callable that lives as long as `owner`.
    SubscriptionId Subscribe(const Object* owner, Handler handler) {
        return listeners.AddOwned("Event::Subscribe", "handler", owner, std::move(handler));
    }

    // Adds object->*method; identity is the (object, method) pair. Bound to
    // `object` when it is an Object, else to the running scene.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::invocable<M, T*, const Args&...>
        SubscriptionId Subscribe(T* object, M method) {
        return listeners.AddMethod("Event::Subscribe", object, method);
    }

    // The same three forms, unsubscribed when the returned Subscription goes.
    Subscription Connect(Handler handler) {
        return detail::Scoped(listeners, Subscribe(std::move(handler)));
    }
    Subscription Connect(const Object* owner, Handler handler) {
        return detail::Scoped(listeners, Subscribe(owner, std::move(handler)));
    }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::invocable<M, T*, const Args&...>
        Subscription Connect(T* object, M method) {
        return detail::Scoped(listeners, Subscribe(object, method));
    }

    // Returns whether something was removed.
    bool Unsubscribe(SubscriptionId id) { return listeners.Remove(id); }

    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    bool Unsubscribe(T* object, M method) {
        return listeners.Remove(detail::MethodIdentity(object, method));
    }

    void Raise(const Args&... args) { listeners.Call(args...); }

    void Clear() { listeners.Clear(); }

    // Live subscriptions (removed ones are not counted, even mid-raise).
    std::size_t Count() const { return listeners.Count(); }

    // Calls watcher(context) after every subscription and every removal
    // (a raise that finds a handler's owner gone removes it too), so that
    // whoever raises the event can follow whether anyone listens without a
    // cost per raise. One watcher per event; nullptr stops watching.
    void WatchSubscriptions(void (*watcher)(void*), void* context) {
        listeners.Watch(watcher, context);
    }

private:
    detail::ListenerList<Args...> listeners;
};

}  // namespace Platform
