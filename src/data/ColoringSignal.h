#pragma once
// Recolours one material (a carried ball's, a body's, a new ball's) in the colour of a team.
#include <cstdint>

#include "platform/services/Signal.h"
namespace Platform {
class Material;
}

namespace Arena {

class ColoringSignal : public Platform::Signal<Platform::Material*, std::int32_t> {};

}  // namespace Arena
