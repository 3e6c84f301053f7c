/*
 * Registers the 2D listener, whose methods all sit in the header.
 */
#include "framework/tools/CollisionListener2D.h"

#include "platform/assets/TypeRegistry.h"

namespace Vantor::Tools {

PLATFORM_REGISTER_COMPONENT(CollisionListener2D)

}  // namespace Vantor::Tools
