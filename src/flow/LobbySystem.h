#pragma once
// LobbySystem: the lobby (Menu). It shows the money and the dancing player
// and waits for Play, or leaves itself at the end of its first frame on the
// very first launch and whenever the key "SkipLobbySave" is stored (the last
// match was lost). Pausing, resuming or quitting the application deletes
// the key, so a fresh start always shows the lobby.
#include <string_view>

#include "flow/LobbyUIScreen.h"
#include "framework/bootstrap/GameSystemWithScreen.h"
#include "platform/core/Ref.h"

namespace Platform {
class SceneObject;
}

namespace Arena {

class UnitBase;

class LobbySystem : public Vantor::GameSystemWithScreen<LobbyUIScreen> {
public:
    static constexpr std::string_view SkipLobbyKey = "SkipLobbySave";

    // Active while the lobby is shown.
    Platform::Ref<Platform::SceneObject> lobbyCamera;
    // The lobby's scenery, hidden when the lobby is left.
    Platform::Ref<Platform::SceneObject> DecorationLevel;
    // The character dancing in the lobby (the player's own).
    Platform::Ref<UnitBase> Player;

    void OnInit() override;
    void OnStateExit() override;
    void OnPlayButtonClick();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void VisitFields(Platform::FieldVisitor& v) override;

private:
    // Waits for the end of the frame, then enters Loading.
    Platform::Routine FrameDelay();
    void SetDancing(bool dancing);
    bool leaving = false;
};

}  // namespace Arena
