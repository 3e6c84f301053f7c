#pragma once
// Dispatched by an ordinary ball where it bursts: its own position node and its team, so a spawner
// of that team is planted below it.
#include <cstdint>

#include "platform/services/Signal.h"
namespace Platform {
class Transform;
}

namespace Arena {

class AddNewSpawnBallPointSignal : public Platform::Signal<Platform::Transform*, std::int32_t> {};

}  // namespace Arena
