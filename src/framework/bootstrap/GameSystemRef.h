#pragma once
// GameSystemRef: a weak reference to a game system, as the game states keep
// them. It is the engine's Ref (a life token shared with the target) over the
// system's component, so it reads as none once the component is destroyed
// and a state never calls into a destroyed system. A system that is not a
// scene object (an IGameSystem made in code) has no life token and is
// taken as living as long as its holder.
#include "framework/bootstrap/IGameSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Vantor {

class GameSystemRef {
public:
    GameSystemRef() = default;
    GameSystemRef(IGameSystem* target)
        : system(target), owner(dynamic_cast<Platform::Object*>(target)) {}

    // The system, or nullptr once it was destroyed.
    IGameSystem* Get() const {
        if (!system) return nullptr;
        if (!owner.GetToken()) return system;  // not an Object: no life token
        return owner ? system : nullptr;
    }
    IGameSystem* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const GameSystemRef& a, const GameSystemRef& b) {
        return a.Get() == b.Get();
    }

private:
    IGameSystem* system = nullptr;
    Platform::Ref<Platform::Object> owner;
};

}  // namespace Vantor
