/*
 * Holds the table that pairs each game state's number with its name, for the platform's enum
 * helpers to read.
 */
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

// The argument only picks the overload by its type.
std::span<const Platform::EnumName> EnumNames(GameStateID) {
    return Names;
}

std::string EnumName(GameStateID id) {
    return Platform::NameOf(id);
}

}  // namespace Vantor
