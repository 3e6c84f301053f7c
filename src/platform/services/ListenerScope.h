#pragma once
// ListenerScope: what a listener that names no owner of its own belongs to.
//
// A listener bound to an object (a member function of a component, or a
// callable added with an explicit owner) lives as long as that object. A
// plain callable has no owner the list could watch, so it is bound to the
// scope current when it is added: the scene that is running its hooks, or
// else the newest scene still alive. When that scene is destroyed (a scene
// load destroys the one it replaces) its scope ends and every listener bound
// to it is skipped and dropped, so no closure that captured a component of
// the old scene is ever called again. With no scene alive a plain callable
// lives for the process.
//
// Code that means a listener to outlive the scene adds it inside
// `ListenerScope::Use process(nullptr);` or binds it to a kept object.
// Main thread only.
#include <memory>

#include "platform/core/Object.h"

namespace Platform {

class ListenerScope {
public:
    ListenerScope() = delete;

    // The scope a listener without an owner is bound to now; null for the
    // process.
    static std::shared_ptr<LifeToken> Current();

    // Makes `scope` current while it lives (null: the process), then
    // restores the previous one. The scene puts one around every call into
    // its components' hooks.
    class Use {
    public:
        explicit Use(std::shared_ptr<LifeToken> scope);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        std::shared_ptr<LifeToken> previous;
        bool previousSet;
    };

    // A scene's scope joins the list of live scenes when the scene is made
    // and leaves it (ended) when the scene is gone.
    static void Begin(const std::shared_ptr<LifeToken>& scope);
    static void End(const std::shared_ptr<LifeToken>& scope);
};

}  // namespace Platform
