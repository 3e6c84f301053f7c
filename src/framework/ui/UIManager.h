#pragma once
// UIManager: the registry of the scene's screens (one per process, rebuilt
// when a scene's manager starts). It starts before the bootstrap: it
// registers every screen by class, queues each subclass screen for injection
// (so GameSystemWithScreen<T> receives the screen of class T) and calls its
// Subscribe, wires all screens to the bootstrap's state notifications and
// closes them all.
//
// On every state change all screens close (at StateExitEvent, before the old
// state's exit hooks), and after the new state's enter hooks every screen
// that lists the new state opens. A screen of the plain UIScreen class
// opens and closes by state too, but is neither injected nor subscribed.
#include <map>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "framework/bootstrap/GameStateID.h"
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Vantor {

class UIManager : public Platform::Component {
public:
    // Before the bootstrap (-900).
    static constexpr int ExecutionOrder = -1000;

    static void OpenScreen(std::type_index type);
    static void CloseScreen(std::type_index type);
    template <class T>
    static void OpenScreen() {
        OpenScreen(typeid(T));
    }
    template <class T>
    static void CloseScreen() {
        CloseScreen(typeid(T));
    }

    // The registered screen of class T; throws std::out_of_range when none is.
    template <class T>
    static T& GetUIScreen() {
        auto it = uiScreensByType.find(typeid(T));
        if (it == uiScreensByType.end() || !it->second)
            throw std::out_of_range("UIManager::GetUIScreen: no screen of class " +
                                    Platform::TypeNameOf(typeid(T)) + " is registered");
        return static_cast<T&>(*it->second.Get());
    }

    static void CloseAllScreens();
    static void TryOpenScreenWithState(GameStateID id);
    // Every screen found, plain ones included, in scene order.
    static std::vector<UIScreen*> Screens();

    void OnStart() override;
    void OnDestroy() override;

private:
    static inline std::map<std::type_index, Platform::Ref<UIScreen>> uiScreensByType;
    static inline std::vector<Platform::Ref<UIScreen>> uiScreens;
    // The manager whose scene the registry belongs to.
    static inline const UIManager* owner = nullptr;
};

}  // namespace Vantor
