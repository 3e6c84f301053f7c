#pragma once
// The game states. The numbers are fixed (scene files store them) and are
// not consecutive.
#include <cstdint>
#include <string>
#include <string_view>

namespace Vantor {

enum class GameStateID : std::int32_t {
    Loading = 0,
    Menu = 1,
    Game = 2,
    Pause = 3,
    Result = 10,
    Shop = 20,
    Settings = 30,
    PrepareToBattle = 31,
    MainCharacterChange = 32,
};

// The enumeration name ("Menu"); a number without a name gives its digits.
std::string EnumName(GameStateID id);

}  // namespace Vantor
