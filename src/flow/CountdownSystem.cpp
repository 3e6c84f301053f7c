/*
 * Runs the countdown as a routine started on entering the state, then closes its screen and moves
 * on to the battle.
 */
#include "flow/CountdownSystem.h"

#include <spdlog/fmt/fmt.h>

#include "framework/bootstrap/Bootstrap.h"
#include "framework/ui/UIManager.h"
#include "platform/ui/Text.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(CountdownSystem)

void CountdownSystem::OnStateEnter() {
    game->StartToBattle = false;
    StartRoutine(Preparation());
}

void CountdownSystem::Show(const std::string& text) {
    if (Platform::Text* label = screen ? screen->NumbersText.Get() : nullptr) label->text = text;
}

Platform::Routine CountdownSystem::Preparation() {
    float number = FirstNumber;
    // The exact comparison with zero holds because FirstNumber is whole: 3, 2, 1, then out. With
    // "Battle!" that makes four waits of 0.6, or 2.4 seconds.
    while (number != 0.0f) {
        Show(fmt::format("{}", number));
        co_await Platform::WaitForSeconds(StepSeconds);
        number -= 1.0f;
    }
    Show("Battle!");
    co_await Platform::WaitForSeconds(StepSeconds);
    Vantor::UIManager::CloseScreen<PrepareToBattleUIScreen>();
    game->StartToBattle = true;
    Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::Game);
}

}  // namespace Arena
