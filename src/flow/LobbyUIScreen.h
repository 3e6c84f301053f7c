#pragma once
// LobbyUIScreen: the lobby's Play button and money counter. The counter
// follows every change of the player's money, also while the lobby is
// closed (a reward credited on the result screen shows at once).
#include <memory>

#include "data/MoneyChangeSignal.h"
#include "framework/ui/UIScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform

namespace Arena {

class LobbyUIScreen : public Vantor::UIScreen {
public:
    // LobbySystem listens to its clicks and hides it when the lobby is left.
    Platform::Ref<Platform::Button> PlayButton;
    Platform::Ref<Platform::Text> MoneyCounterText;

    // Listens to MoneyChangeSignal (called once by the UIManager at start).
    void Subscribe() override;
    // Writes `money` as a whole number where it is one ("120", "57.5").
    void UpdateMoneyCounter(float money);

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnDestroy() override;

private:
    // The hub may have forgotten the signal (it is cleared before a reload);
    // the listener is removed only from the instance it was added to.
    std::weak_ptr<MoneyChangeSignal> moneySignal;
    Platform::SubscriptionId moneySubscription = 0;
};

}  // namespace Arena
