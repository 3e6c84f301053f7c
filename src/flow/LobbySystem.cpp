/*
 * Runs the lobby until a match starts. OnInit fills the money counter, then either waits for Play
 * or starts leaving by itself; each way out goes through FrameDelay, where the shared leaving flag
 * lets a single state change through. OnStateExit then takes down the lobby's scenery, screen,
 * camera and dance.
 */
#include "flow/LobbySystem.h"

#include "characters/UnitBase.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/ui/UIManager.h"
#include "platform/animation/Animator.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Button.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(LobbySystem)

void LobbySystem::OnInit() {
    if (Platform::Button* play = screen ? screen->PlayButton.Get() : nullptr)
        play->ClickEvent.Subscribe([this] { OnPlayButtonClick(); });
    if (screen) screen->UpdateMoneyCounter(player->Money);

    // The flag is set and saved before leaving, so progress loaded from that save no longer takes
    // this branch. The early return also skips the dance and leaves a stored skip key untouched.
    if (!player->FirstLaunchInGameForSDK) {
        player->FirstLaunchInGameForSDK = true;
        Vantor::Bootstrap::Instance()->SaveGame();
        StartRoutine(FrameDelay());
        return;
    }
    SetDancing(true);
    // The key is used up here: one stored key skips one lobby, and the next lobby waits for Play
    // again.
    if (Platform::Preferences::HasKey(SkipLobbyKey)) {
        StartRoutine(FrameDelay());
        Platform::Preferences::DeleteKey(SkipLobbyKey);
    }
}

void LobbySystem::OnPlayButtonClick() {
    StartRoutine(FrameDelay());
}

Platform::Routine LobbySystem::FrameDelay() {
    co_await Platform::WaitForEndOfFrame();
    // Play pressed twice in one frame (or after the lobby decided to leave
    // by itself) still loads one match.
    if (leaving) co_return;
    // Set before the state change, so another routine resumed at the same frame end finds it true
    // and stops.
    leaving = true;
    Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::Loading);
}

void LobbySystem::OnStateExit() {
    if (DecorationLevel) DecorationLevel->SetActive(false);
    Vantor::UIManager::CloseScreen<LobbyUIScreen>();
    if (Platform::Button* play = screen ? screen->PlayButton.Get() : nullptr)
        play->GetSceneObject().SetActive(false);
    if (lobbyCamera) lobbyCamera->SetActive(false);
    SetDancing(false);
}

void LobbySystem::SetDancing(bool dancing) {
    if (UnitBase* unit = Player.Get())
        if (Platform::Animator* animator = unit->Animator.Get())
            animator->SetBool("Dancing", dancing);
}

void LobbySystem::OnApplicationPause(bool paused) {
    (void)paused;
    Platform::Preferences::DeleteKey(SkipLobbyKey);
}

void LobbySystem::OnApplicationQuit() {
    Platform::Preferences::DeleteKey(SkipLobbyKey);
}

void LobbySystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystemWithScreen::VisitFields(v);
    v.Field("lobbyCamera", lobbyCamera);
    v.Field("DecorationLevel", DecorationLevel);
    v.Field("Player", Player);
}

}  // namespace Arena
