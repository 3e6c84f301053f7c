#include "framework/bootstrap/GameStateID.h"

namespace Vantor {

std::string EnumName(GameStateID id) {
    switch (id) {
        case GameStateID::Loading:
            return "Loading";
        case GameStateID::Menu:
            return "Menu";
        case GameStateID::Game:
            return "Game";
        case GameStateID::Pause:
            return "Pause";
        case GameStateID::Result:
            return "Result";
        case GameStateID::Shop:
            return "Shop";
        case GameStateID::Settings:
            return "Settings";
        case GameStateID::PrepareToBattle:
            return "PrepareToBattle";
        case GameStateID::MainCharacterChange:
            return "MainCharacterChange";
    }
    return std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace Vantor
