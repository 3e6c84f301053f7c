#include "snippets/settings/GameSounds.h"

#include <set>
#include <string>

#include "data/AddNewSpawnBallPointSignal.h"
#include "data/GameData.h"
#include "data/ShootSignal.h"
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
    Platform::SignalHub::Get<Arena::ShootSignal>()->AddListener(this, &GameSounds::OnShoot);
    Platform::SignalHub::Get<Arena::SwapTeamSignal>()->AddListener(this, &GameSounds::OnSwapTeam);
    Platform::SignalHub::Get<Arena::AddNewSpawnBallPointSignal>()->AddListener(
        this, &GameSounds::OnBurst);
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

void GameSounds::OnShoot(Arena::BallBase*) {
    Play(ThrowSound);
}

void GameSounds::OnSwapTeam(Arena::UnitBase*, std::int32_t) {
    Play(HitSound);
}

void GameSounds::OnBurst(Platform::Transform*, std::int32_t) {
    Play(BurstSound);
}

void GameSounds::OnStateEnter(Vantor::GameStateID state) {
    using Vantor::GameStateID;
    if (countdown) {
        StopRoutine(countdown);
        countdown = 0;
    }
    if (state == GameStateID::PrepareToBattle) {
        countdown = StartRoutine(Countdown());
    } else if (state == GameStateID::Result) {
        Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
        Arena::GameData* game = bootstrap ? bootstrap->GameData() : nullptr;
        Play(game && game->PlayerWin ? WinSound : LossSound);
    }
}

Platform::Routine GameSounds::Countdown() {
    // The countdown's own steps: 3, 2, 1 tick, "Battle!" sounds the start.
    for (int i = 0; i < 3; ++i) {
        Play(TickSound);
        co_await Platform::WaitForSeconds(CountdownStep);
    }
    Play(GoSound);
    countdown = 0;
}

PLATFORM_REGISTER_COMPONENT(GameSounds)

}  // namespace Snippets::Settings
