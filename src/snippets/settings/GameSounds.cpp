#include "snippets/settings/GameSounds.h"

#include <algorithm>
#include <set>
#include <string>

#include "balls/BallBase.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "data/SwapTeamSignal.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/SignalHub.h"
#include "snippets/settings/SettingsData.h"
#include "snippets/settings/SettingsUI.h"

namespace Snippets::Settings {

void GameSounds::OnStart() {
    // The balls a battle has in play at once, with room made at the load.
    activeBalls.reserve(ReservedBalls);
    balls.reserve(ReservedBalls);
    Platform::Audio::SetMuted(!SettingsData::StoredSoundState());
    if (!bank) {
        Platform::Log::Error("audio",
                             "[{}] GameSounds.bank: no sound bank set; the game plays silent",
                             GetSceneObject().Path());
    }
    if (!settingsPanel) settingsPanel = GetScene().FindFirst<SettingsUI>(true);
    if (settingsPanel)
        settingsPanel->OnSoundStateChanged.Subscribe(this, &GameSounds::OnSoundStateChanged);

    // Bound to this component: dropped with it, and the hub is cleared
    // before every scene reload anyway.
    Platform::SignalHub::Get<Arena::SwapTeamSignal>()->AddListener(this, &GameSounds::OnSwapTeam);
    if (Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance()) {
        bootstrap->StateEnterEvent.Subscribe(this, &GameSounds::OnStateEnter);
        subscribedToBootstrap = true;
    }
}

void GameSounds::OnDestroy() {
    if (settingsPanel)
        settingsPanel->OnSoundStateChanged.Unsubscribe(this, &GameSounds::OnSoundStateChanged);
    if (subscribedToBootstrap) {
        if (Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance())
            bootstrap->StateEnterEvent.Unsubscribe(this, &GameSounds::OnStateEnter);
    }
}

void GameSounds::OnSoundStateChanged(bool on) {
    Platform::Audio::SetMuted(!on);
}

void GameSounds::Play(std::string_view name) {
    if (!bank) return;
    if (const Platform::Sound* sound = bank->Find(name)) {
        Platform::Audio::Play(*sound);
        return;
    }
    static std::set<std::string, std::less<>> reported;
    if (reported.emplace(name).second)
        Platform::Log::Error("audio", "[{}] no sound named \"{}\"; that event plays silent",
                             bank->Path(), name);
}

void GameSounds::OnSwapTeam(Arena::UnitBase*, std::int32_t) {
    Play(HitSound);
}

void GameSounds::LateUpdate() {
    WatchBalls();
}

void GameSounds::WatchBalls() {
    ++frame;
    GetScene().FindAll(activeBalls);
    for (Arena::BallBase* ball : activeBalls) {
        const bool flying = ball->IsFlying();
        const bool held = !flying && ball->CurrentUnit;
        auto entry = std::find_if(balls.begin(), balls.end(),
                                  [ball](const SeenBall& seen) { return seen.ball == ball; });
        const bool added = entry == balls.end();
        if (added) entry = balls.insert(balls.end(), SeenBall{ball, {}});
        BallState& was = entry->state;
        // A ball back from the pool starts afresh: its old flight ended there.
        if (added || was.seen + 1 != frame) was = {flying, held, frame};
        if (flying && !was.flying) Play(ThrowSound);
        if (!flying && was.flying) Play(BurstSound);
        if (held && !was.held && !was.flying) Play(PickUpSound);
        was = {flying, held, frame};
    }
    // A ball gone to the pool bursts as it goes (its flight ends there).
    for (std::size_t i = 0; i < balls.size();) {
        BallState& was = balls[i].state;
        if (was.seen != frame) {
            if (was.flying) Play(BurstSound);
            was.flying = false;
            was.held = false;
            if (was.seen + 600 < frame) {
                // Order does not matter: swap the last one in.
                balls[i] = balls.back();
                balls.pop_back();
                continue;
            }
        }
        ++i;
    }
}

void GameSounds::OnStateEnter(Vantor::GameStateID state) {
    using Vantor::GameStateID;
    if (state == GameStateID::PrepareToBattle && !countdown) {
        countdown = StartRoutine(Countdown());
    } else if (state == GameStateID::Result) {
        Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
        Arena::GameData* game = bootstrap ? bootstrap->GameData() : nullptr;
        Play(game && game->PlayerWin ? WinSound : LossSound);
    }
}

bool GameSounds::InCountdown() const {
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    return bootstrap && bootstrap->GetCurrentGamestateID() == Vantor::GameStateID::PrepareToBattle;
}

Platform::Routine GameSounds::Countdown() {
    // State changes made from inside other state hooks arrive innermost
    // first, so the countdown may already be over (a skipped countdown) when
    // its entry is heard: look at the state a frame later, and before every
    // step, instead of trusting the order of the notifications.
    co_await Platform::WaitForNextFrame();
    for (int i = 0; i < 3 && InCountdown(); ++i) {
        Play(TickSound);
        co_await Platform::WaitForSeconds(CountdownStep);
    }
    if (InCountdown()) Play(GoSound);
    countdown = 0;
}

PLATFORM_REGISTER_COMPONENT(GameSounds)

}  // namespace Snippets::Settings
