#pragma once
// LoadingUIScreen: the screen of the loading phase. It has no widgets the
// systems drive in a good load; when the level cannot be loaded it shows a
// short message in `MessageText` instead of leaving the player before an
// empty arena.
#include <string>

#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class Text;
}

namespace Arena {

class LoadingUIScreen : public Vantor::UIScreen {
public:
    // Optional: the label that tells the player the level could not be loaded.
    Platform::Ref<Platform::Text> MessageText;

    // Writes `message` into MessageText and shows its object.
    void ShowMessage(const std::string& message);

    // Opens only while the game is still in Loading. A good load leaves
    // Loading from inside its own entry (the countdown or the battle is
    // entered before the entry of Loading has finished), and the screen
    // opened at the end of that entry would otherwise cover the countdown
    // and swallow the battle's joystick.
    void Open() override;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
