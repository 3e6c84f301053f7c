/*
 * Picks the scope for ownerless listeners from one process-wide state: an active guard's scope
 * wins, otherwise the scene begun last.
 */
#include "platform/services/ListenerScope.h"

#include <algorithm>
#include <vector>

namespace Platform {
namespace {

struct ScopeState {
    // Live scene scopes, oldest first.
    std::vector<std::shared_ptr<LifeToken>> scenes;
    // The scope set by a Use guard, when one is in force.
    std::shared_ptr<LifeToken> used;
    // Tells a guard holding null (process lifetime) from no guard at all; `used` is null in both
    // cases.
    bool useSet = false;
};

ScopeState& State() {
    static ScopeState state;
    return state;
}

}  // namespace

std::shared_ptr<LifeToken> ListenerScope::Current() {
    ScopeState& state = State();
    if (state.useSet) return state.used;
    if (state.scenes.empty()) return nullptr;
    return state.scenes.back();
}

// Saves the outer guard's state before overwriting it, so nested guards must end in reverse order.
ListenerScope::Use::Use(std::shared_ptr<LifeToken> scope)
    : previous(std::move(State().used)), previousSet(State().useSet) {
    State().used = std::move(scope);
    State().useSet = true;
}

ListenerScope::Use::~Use() {
    State().used = std::move(previous);
    State().useSet = previousSet;
}

void ListenerScope::Begin(const std::shared_ptr<LifeToken>& scope) {
    if (scope) State().scenes.push_back(scope);
}

void ListenerScope::End(const std::shared_ptr<LifeToken>& scope) {
    if (!scope) return;
    // Holders of the shared token see the end through this flag, even after the list drops it.
    scope->alive = false;
    auto& scenes = State().scenes;
    scenes.erase(std::remove(scenes.begin(), scenes.end(), scope), scenes.end());
}

}  // namespace Platform
