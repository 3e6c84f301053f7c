#pragma once
// FinishUIWindow: one window of the result screen (the winner's or the
// loser's). The reward system activates the window of the outcome and
// writes the reward into RewardMoneyText; ContinueButton starts the money
// animation and the next match.
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Text;
class Button;
}  // namespace Platform

namespace Arena {

class FinishUIWindow : public Platform::Component {
public:
    // The reward of the match, a whole number.
    Platform::Ref<Platform::Text> RewardMoneyText;
    // The window's continue control; a click asks the reward system to go
    // on to the next match (only the first click counts).
    Platform::Ref<Platform::Button> ContinueButton;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;
};

}  // namespace Arena
