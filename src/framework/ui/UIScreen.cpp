/*
 * Shows and hides one content object and switches companion objects around it. OnCreate picks the
 * content and builds the set that TryOpenWithState tests; Open and Close then only set active
 * flags, and IsOpen reads the content's flag back instead of keeping its own.
 */
#include "framework/ui/UIScreen.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

void UIScreen::OnCreate() {
    if (getScreenFromChild) {
        const auto& children = GetSceneObject().Children();
        if (children.empty()) {
            Platform::Log::Error(
                "ui",
                "[{}] {}: getScreenFromChild is set but the object has no child to show; "
                "give the screen its content as first child",
                GetSceneObject().Path(), Platform::TypeNameOf(*this));
            // Drops a content object set in the scene too: Open and Close then touch only the
            // element lists, and IsOpen stays false.
            screen.Reset();
        } else {
            screen = Platform::Ref<Platform::SceneObject>(children.front().get());
        }
    }
    // A snapshot with duplicates merged: {A, A, B} gives two entries. Later edits to
    // statesToOpenWith go unnoticed until OnCreate runs again.
    statesMap = std::set<GameStateID>(statesToOpenWith.begin(), statesToOpenWith.end());
}

void UIScreen::Open() {
    for (const auto& element : elementsToHideOnOpen)
        if (element) element->SetActive(false);
    // Comes last, so content also listed in elementsToHideOnOpen still ends up shown.
    if (screen) screen->SetActive(true);
}

// Has no check for being open already, so closing a closed screen activates its
// elementsToShowOnHide again.
void UIScreen::Close() {
    for (const auto& element : elementsToShowOnHide)
        if (element) element->SetActive(true);
    if (screen) screen->SetActive(false);
}

void UIScreen::TryOpenWithState(GameStateID id) {
    if (shouldOpenWithState && statesMap.count(id)) Open();
}

bool UIScreen::IsOpen() const {
    return screen && screen->ActiveSelf();
}

void UIScreen::VisitFields(Platform::FieldVisitor& v) {
    v.Field("shouldOpenWithState", shouldOpenWithState);
    v.Field("getScreenFromChild", getScreenFromChild);
    v.Field("screen", screen);
    v.Field("statesToOpenWith", statesToOpenWith);
    v.Field("hideElementsOnOpen", hideElementsOnOpen);
    v.Field("showElementsOnHide", showElementsOnHide);
    v.Field("elementsToHideOnOpen", elementsToHideOnOpen);
    v.Field("elementsToShowOnHide", elementsToShowOnHide);
}

PLATFORM_REGISTER_COMPONENT(UIScreen)

}  // namespace Vantor
