#pragma once
// SignalHub: the process-wide registry of typed signals, one instance per
// signal class. It outlives scenes; the reward flow forgets every instance
// before a scene reload, so the next scene's systems subscribe anew.
//
//   auto swapTeam = SignalHub::Get<SwapTeamSignal>();   // keep it, or not
//   swapTeam->AddListener(this, &SwapTeamSystem::SpawnTeam);
//   SignalHub::Get<SwapTeamSignal>()->Dispatch(unit, teamId);
//
// Get returns shared ownership: an instance forgotten by ForgetAll lives on
// while anyone still holds it (a ball that fetched it when it was created) or
// dispatches it, so forgetting never destroys a signal under a running loop.
// Main thread only.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>

#include "platform/services/Signal.h"

namespace Platform {

class SignalHub {
public:
    SignalHub() = delete;

    // The one instance of TSignal, created without listeners on first request.
    template <class TSignal>
    static std::shared_ptr<TSignal> Get() {
        static_assert(std::is_base_of_v<SignalBase, TSignal>,
                      "SignalHub::Get: TSignal must derive from Platform::Signal<...>");
        static_assert(std::is_default_constructible_v<TSignal>,
                      "SignalHub::Get: a signal class adds nothing to Signal<...> and must be "
                      "default constructible");
        return std::static_pointer_cast<TSignal>(GetOrCreate(typeid(TSignal), [] {
            return std::shared_ptr<SignalBase>(std::make_shared<TSignal>());
        }));
    }

    // Forgets every instance: the next Get of any class creates a fresh one.
    // The forgotten instances lose their listeners at once (those belong to
    // the scene that is ending), so one still held somewhere dispatches to
    // nobody. Safe to call from inside a listener: the dispatch in progress
    // skips its remaining listeners and returns normally.
    static void ForgetAll();

    // Instances the hub currently holds.
    static std::size_t InstanceCount();

private:
    static std::shared_ptr<SignalBase> GetOrCreate(std::type_index type,
                                                   std::shared_ptr<SignalBase> (*create)());
};

}  // namespace Platform
