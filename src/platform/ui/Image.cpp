#include "platform/ui/Image.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

void Image::OnCreate() {
    if (!sprite.empty() && sprite != "rect" && sprite != "circle")
        Log::Error("ui", "[{}] Image.sprite: unknown sprite \"{}\" (use \"rect\" or \"circle\"); drawn as a rectangle",
                   GetSceneObject().Path(), sprite);
}

PLATFORM_REGISTER_COMPONENT(Image)

}  // namespace Platform
