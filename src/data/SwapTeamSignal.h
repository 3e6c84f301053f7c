#pragma once
// A ball of another team hit a character: the character and the thrower's team, which it now joins.
#include <cstdint>

#include "platform/services/Signal.h"

namespace Arena {

class UnitBase;

class SwapTeamSignal : public Platform::Signal<UnitBase*, std::int32_t> {};

}  // namespace Arena
