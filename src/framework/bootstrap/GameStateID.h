#pragma once
// The game states. The numbers are fixed (scene files may store them) and
// are not consecutive; files may also write the names ("Menu").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/assets/FieldVisitor.h"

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

// Every value with its name, for files and logs.
std::span<const Platform::EnumName> EnumNames(GameStateID);

// The enumeration name ("Menu"); a number without a name gives its digits.
// The same as Platform::NameOf(id), kept for the callers that use it.
std::string EnumName(GameStateID id);

}  // namespace Vantor
