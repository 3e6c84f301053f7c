/*
 * Registers the Camera component; its fields and defaults are in the header.
 */
#include "platform/render/Camera.h"

namespace Platform {
PLATFORM_REGISTER_COMPONENT(Camera)
}  // namespace Platform
