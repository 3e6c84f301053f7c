/*
 * Leaves the loading state as soon as this system is initialised, unless the level loader reports
 * a failure.
 */
#include "flow/CompleteLoadingStateSystem.h"

#include "flow/LevelLoadingSystem.h"
#include "framework/bootstrap/Bootstrap.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(CompleteLoadingStateSystem)

void CompleteLoadingStateSystem::OnInit() {
    // Without a loading system there is no failure to ask about, and the state changes as usual.
    if (LevelLoadingSystem* loading = LevelLoadingSystem::Find();
        loading && loading->LoadingFailed())
        return;
    Vantor::Bootstrap::Instance()->ChangeGameState(
        player->TutorialCompleted ? state : Vantor::GameStateID::Game);
}

void CompleteLoadingStateSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystem::VisitFields(v);
    v.Field("state", state);
}

}  // namespace Arena
