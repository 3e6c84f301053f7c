/*
 * Each frame steps along the current forward vector by speed times frame time, so a turned object
 * changes course.
 */
#include "decor/MoveForvard.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(MoveForvard)

void MoveForvard::Update() {
    Platform::Transform& t = GetTransform();
    t.Translate(t.Forward() * speed * GetScene().GetTime().deltaTime);
}

}  // namespace Arena
