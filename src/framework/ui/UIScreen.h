#pragma once
// UIScreen: the base of every screen. It shows and hides one content object
// (`screen`, by default the first child of its own object) and opens and
// closes by game state without game code asking: every state change closes
// all screens, and entering a state opens the screens that list it (see
// UIManager). A screen is open while its content object is active.
//
// A subclass adds its widgets and may override Subscribe (called once at
// start-up by the UIManager) to connect them.
#include <set>
#include <vector>

#include "framework/bootstrap/GameStateID.h"
#include "framework/ui/IUIScreen.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class SceneObject;
}

namespace Vantor {

class UIScreen : public Platform::Component, public IUIScreen {
public:
    // Deactivates every object of elementsToHideOnOpen, then activates the content.
    void Open() override;
    // Activates every object of elementsToShowOnHide, then deactivates the content.
    void Close() override;
    virtual void Subscribe() {}

    // Opens when shouldOpenWithState is set and `id` is one of its states.
    void TryOpenWithState(GameStateID id);

    bool IsOpen() const;
    Platform::SceneObject* Content() const { return screen.Get(); }

    // Resolves the content object and the set of states.
    void OnCreate() override;
    void VisitFields(Platform::FieldVisitor& v) override;

    // Scene data, settable from code for screens built there (call before
    // the object becomes active, as OnCreate reads them).
    bool shouldOpenWithState = false;
    bool getScreenFromChild = true;
    Platform::Ref<Platform::SceneObject> screen;
    std::vector<GameStateID> statesToOpenWith;
    bool hideElementsOnOpen = false;
    bool showElementsOnHide = false;
    std::vector<Platform::Ref<Platform::SceneObject>> elementsToHideOnOpen;
    std::vector<Platform::Ref<Platform::SceneObject>> elementsToShowOnHide;

private:
    std::set<GameStateID> statesMap;
};

}  // namespace Vantor
