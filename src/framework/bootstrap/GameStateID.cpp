#include "framework/bootstrap/GameStateID.h"

#include <array>

namespace Vantor {
namespace {

constexpr std::array<Platform::EnumName, 9> Names{{
    {0, "Loading"},
    {1, "Menu"},
    {2, "Game"},
    {3, "Pause"},
    {10, "Result"},
    {20, "Shop"},
    {30, "Settings"},
    {31, "PrepareToBattle"},
    {32, "MainCharacterChange"},
}};

}  // namespace

std::span<const Platform::EnumName> EnumNames(GameStateID) { return Names; }

std::string EnumName(GameStateID id) {
    for (const auto& entry : Names)
        if (entry.value == static_cast<std::int32_t>(id)) return std::string(entry.name);
    return std::to_string(static_cast<std::int32_t>(id));
}

}  // namespace Vantor
