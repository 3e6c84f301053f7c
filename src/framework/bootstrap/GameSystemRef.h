#pragma once
// GameSystemRef: a weak reference to a game system, as the game states keep
// them. It reads as none once the system's component is destroyed, so a
// state never calls into a destroyed system.
#include <memory>

#include "framework/bootstrap/IGameSystem.h"
#include "platform/core/Object.h"

namespace Vantor {

class GameSystemRef {
public:
    GameSystemRef() = default;
    GameSystemRef(IGameSystem* target) : system(target) {
        if (auto* object = dynamic_cast<Platform::Object*>(target)) token = object->Token();
    }

    // The system, or nullptr once it was destroyed.
    IGameSystem* Get() const { return system && (!token || token->alive) ? system : nullptr; }
    IGameSystem* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const GameSystemRef& a, const GameSystemRef& b) {
        return a.Get() == b.Get();
    }

private:
    IGameSystem* system = nullptr;
    std::shared_ptr<Platform::LifeToken> token;
};

}  // namespace Vantor
