/*
 * Keeps the lobby's money label in step with the player's money: Subscribe adds a listener to the
 * shared signal, the listener writes each amount it receives into the label, and OnDestroy removes
 * it again.
 */
#include "flow/LobbyUIScreen.h"

#include <spdlog/fmt/fmt.h>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(LobbyUIScreen)

void LobbyUIScreen::Subscribe() {
    auto signal = Platform::SignalHub::Get<MoneyChangeSignal>();
    moneySignal = signal;
    moneySubscription = signal->AddListener([this](float money) { UpdateMoneyCounter(money); });
}

void LobbyUIScreen::UpdateMoneyCounter(float money) {
    // The shortest form that reads back as the same float: 120 -> "120".
    if (Platform::Text* text = MoneyCounterText.Get()) text->text = fmt::format("{}", money);
}

void LobbyUIScreen::OnDestroy() {
    // The listener captures this screen, so it must not outlive it; if the signal is already gone
    // there is nothing to remove.
    if (auto signal = moneySignal.lock()) signal->RemoveListener(moneySubscription);
}

void LobbyUIScreen::VisitFields(Platform::FieldVisitor& v) {
    UIScreen::VisitFields(v);
    v.Field("PlayButton", PlayButton);
    v.Field("MoneyCounterText", MoneyCounterText);
}

}  // namespace Arena
