/*
 * Registers Unit as a component type; its behaviour is UnitBase's.
 */
#include "characters/Unit.h"

#include "platform/assets/TypeRegistry.h"

namespace Arena {
PLATFORM_REGISTER_COMPONENT(Unit)
}  // namespace Arena
