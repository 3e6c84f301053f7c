/*
 * Keeps the static registry of a scene's screens and drives it from the bootstrap's state events.
 * OnStart fills a map by exact class for single look-ups and a list of every screen for the open
 * and close walks, then hooks both walks to the events. The registry holds Refs, so later look-ups
 * and walks skip screens that no longer exist.
 */
#include "framework/ui/UIManager.h"

#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

void UIManager::OnStart() {
    uiScreensByType.clear();
    uiScreens.clear();
    // Claims the static registry, so an earlier manager destroyed after this point leaves the new
    // entries alone.
    owner = this;
    std::vector<UIScreen*> found = GetScene().FindAll<UIScreen>();
    std::vector<UIScreen*> typed;
    for (UIScreen* screen : found) {
        uiScreens.emplace_back(screen);
        // Plain screens stay in the list only, so a scene may hold several of them without a class
        // clash.
        if (typeid(*screen) == typeid(UIScreen)) continue;
        auto [it, added] =
            uiScreensByType.emplace(typeid(*screen), Platform::Ref<UIScreen>(screen));
        if (!added) {
            Platform::Log::Error(
                "ui",
                "[{}] two screens of class <color=orange>{}</color> (on {} and {}); a scene "
                "has one screen per class, so the UI cannot start",
                GetScene().Name(), Platform::TypeNameOf(*screen),
                it->second->GetSceneObject().Path(), screen->GetSceneObject().Path());
            // Leaves the registry empty, so nothing is injected, subscribed or opened by state
            // after a clash.
            uiScreensByType.clear();
            uiScreens.clear();
            return;
        }
        typed.push_back(screen);
    }
    Bootstrap* bootstrap = Bootstrap::Instance();
    if (!bootstrap) {
        Platform::Log::Error(
            "ui", "[{}] the UIManager found no Bootstrap; screens will not open by state",
            GetScene().Name());
    }
    // A second pass, so a Subscribe that looks up another screen finds the registry complete.
    for (UIScreen* screen : typed) {
        if (bootstrap) bootstrap->ItemsToInject.emplace_back(screen);
        screen->Subscribe();
    }
    if (bootstrap) {
        bootstrap->StateEnterEvent.Subscribe(&UIManager::TryOpenScreenWithState);
        bootstrap->StateExitEvent.Subscribe([](GameStateID) { CloseAllScreens(); });
    }
    // Gives a known closed start whatever active flags the scene was stored with.
    CloseAllScreens();
}

void UIManager::OnDestroy() {
    if (owner != this) return;
    uiScreensByType.clear();
    uiScreens.clear();
    owner = nullptr;
}

void UIManager::OpenScreen(std::type_index type) {
    auto it = uiScreensByType.find(type);
    if (it != uiScreensByType.end() && it->second) it->second->Open();
}

// A class that was not registered, or whose screen is gone, is silently ignored.
void UIManager::CloseScreen(std::type_index type) {
    auto it = uiScreensByType.find(type);
    if (it != uiScreensByType.end() && it->second) it->second->Close();
}

void UIManager::CloseAllScreens() {
    // By index over the registry itself: no list is built on every state
    // change, and a screen closing cannot invalidate the walk.
    for (std::size_t i = 0; i < uiScreens.size(); ++i)
        if (UIScreen* screen = uiScreens[i].Get()) screen->Close();
}

// Adds to what is open and closes nothing; with two screens listing `id`, both open, in registry
// order.
void UIManager::TryOpenScreenWithState(GameStateID id) {
    for (std::size_t i = 0; i < uiScreens.size(); ++i)
        if (UIScreen* screen = uiScreens[i].Get()) screen->TryOpenWithState(id);
}

std::vector<UIScreen*> UIManager::Screens() {
    std::vector<UIScreen*> live;
    for (const auto& screen : uiScreens)
        if (UIScreen* s = screen.Get()) live.push_back(s);
    return live;
}

PLATFORM_REGISTER_COMPONENT(UIManager)

}  // namespace Vantor
