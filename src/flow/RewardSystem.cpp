#include "flow/RewardSystem.h"

#include <charconv>
#include <cmath>
#include <string>

#include "characters/UnitBase.h"
#include "flow/FinishUIWindow.h"
#include "flow/ResultUIScreen.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Template.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "platform/services/SignalHub.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(RewardSystem)

namespace {

constexpr int IconCount = 10;
// Seconds between two icons taking off, and of one icon's flight.
constexpr float IconInterval = 0.15f;
constexpr float IconFlightSeconds = 0.5f;
constexpr std::string_view SkipLobbyKey = "SkipLobbySave";

// A money amount as the counters show it: whole amounts without decimals.
std::string MoneyText(float money) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, money);
    return error == std::errc{} ? std::string(buffer, end) : std::to_string(money);
}

// The point of `rect` that its position names (its pivot), canvas units.
glm::vec2 PivotPoint(const Platform::RectTransform& rect) {
    Platform::UIRect r = rect.CanvasRect();
    return r.min + rect.pivot * r.Size();
}

glm::vec2 CanvasCentre(const Platform::Transform& canvasTransform) {
    if (auto* canvas = canvasTransform.GetSceneObject().GetComponent<Platform::Canvas>())
        return canvas->Rect().Center();
    if (auto* rect = canvasTransform.GetSceneObject().GetComponent<Platform::RectTransform>())
        return rect->CanvasRect().Center();
    return glm::vec2(0.0f);
}

}  // namespace

void RewardSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystemWithScreen::VisitFields(v);
    v.Field("FinishCamera", FinishCamera);
    v.Field("DiamondUI", DiamondUI);
    v.Field("Canvas", Canvas);
    v.Field("EndPoint", EndPoint);
    v.Field("RewardMoneyCounterText", RewardMoneyCounterText);
    v.Field("delayTime", delayTime);
}

float RewardSystem::RoundReward(float reward) {
    // nearbyint follows the default rounding mode, round-half-to-even.
    return std::nearbyint(reward);
}

RewardSystem::Split RewardSystem::SplitReward(float reward) {
    Split split;
    split.Tenth = static_cast<std::int32_t>(reward / 10.0f);
    split.Remainder = static_cast<std::int32_t>(reward) - 10 * split.Tenth;
    return split;
}

void RewardSystem::OnInit() {
    const bool win = game->PlayerWin;
    FinishUIWindow* window = nullptr;
    float reward = 0.0f;
    if (win) {
        if (screen) window = screen->WinnerWindow.Get();
        reward = Platform::Random::Range(config->MinWinRewardMoney, config->MaxWinRewardMoney);
        player->LevelIndex += 1;
        player->FakeLevelIndex += 1;
        if (UnitBase* winner = game->Player.Get()) {
            if (winner->Animator) winner->Animator->SetBool("Dancing", true);
            if (FinishCamera) {
                FinishCamera->Follow = &winner->GetTransform();
                FinishCamera->LookAt = &winner->GetTransform();
                FinishCamera->GetSceneObject().SetActive(true);
            }
        }
        player->LastGameIsWin = true;
    } else {
        if (screen) window = screen->LoserWindow.Get();
        reward = Platform::Random::Range(config->MinLoseRewardMoney, config->MaxLoseRewardMoney);
    }
    reward = RoundReward(reward);

    if (window) {
        window->GetSceneObject().SetActive(true);
        if (window->RewardMoneyText) window->RewardMoneyText->text = MoneyText(reward);
    }
    fakeMoney = reward;
    notRewardedMoney = player->Money;
    // The counter starts from the money before the reward; the icons count
    // it up.
    if (RewardMoneyCounterText) RewardMoneyCounterText->text = MoneyText(notRewardedMoney);
    // Credited now, so the lobby's counter (which hears the money signal)
    // is right even if the player never presses continue; stored at the
    // end of the transition.
    player->AddMoney(player->Money + reward);
}

void RewardSystem::GoToLobbyState() {
    if (isActive) return;
    isActive = true;
    StartRoutine(DelayTransition());
}

Platform::Routine RewardSystem::DelayTransition() {
    const Split split = SplitReward(fakeMoney);
    float shown = notRewardedMoney;
    for (int step = 0; step < IconCount; ++step) {
        Platform::Tween flight;
        if (DiamondUI && Canvas) {
            Platform::SceneObject& icon = GetScene().Instantiate(*DiamondUI, Canvas.Get());
            if (auto* rect = icon.GetComponent<Platform::RectTransform>()) {
                // Anchored at the canvas's corner, the position is in canvas units.
                rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
                rect->anchoredPosition = CanvasCentre(*Canvas);
                const glm::vec2 to = EndPoint ? PivotPoint(*EndPoint) : rect->anchoredPosition;
                Platform::Ref<Platform::RectTransform> moving = rect;
                flight = Platform::Tween::To(
                    icon.GetTransform(),
                    [moving]() {
                        return moving ? glm::vec3(moving->anchoredPosition, 0.0f) : glm::vec3(0.0f);
                    },
                    [moving](const glm::vec3& p) {
                        if (moving) moving->anchoredPosition = glm::vec2(p);
                    },
                    glm::vec3(to, 0.0f), IconFlightSeconds);
            }
        }
        const bool last = step == IconCount - 1;
        shown += static_cast<float>(last ? split.Tenth + split.Remainder : split.Tenth);
        if (RewardMoneyCounterText) RewardMoneyCounterText->text = MoneyText(shown);

        // Without an icon to watch, the same timing by the clock.
        if (!flight)
            co_await Platform::WaitForSeconds(last ? IconFlightSeconds : IconInterval);
        else if (last)
            co_await Platform::WaitForTween(flight);
        else
            co_await Platform::WaitForTweenElapsed(flight, IconInterval);
    }
    co_await Platform::WaitForSeconds(delayTime);

    // The next scene's systems subscribe afresh; nothing of this one may
    // still be listening.
    Platform::SignalHub::ForgetAll();
    if (!game->PlayerWin) Platform::Preferences::SetString(SkipLobbyKey, "true");
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    bootstrap->SaveGame();
    bootstrap->GameRestart(0);
}

}  // namespace Arena
