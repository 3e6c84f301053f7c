#pragma once
// SettingsPanelOpener: shows the settings panel when `openButton` is clicked
// and hides it again from the panel's own close button. The panel object
// starts hidden; showing it the first time starts it (its switches then
// read the stored flags).
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Button;
}

namespace Snippets::Settings {

class SettingsUI;

class SettingsPanelOpener : public Platform::Component {
public:
    Platform::Ref<Platform::Button> openButton;
    Platform::Ref<SettingsUI> panel;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("openButton", openButton);
        v.Field("panel", panel);
    }
    void OnStart() override;
    void OnDestroy() override;

    void Open();
    void Close();
    bool IsOpen() const;

private:
    Platform::Ref<Platform::Button> closeButton;
};

}  // namespace Snippets::Settings
