#pragma once
// Small arenas built in code for the navigation tests: a floor box whose top
// is at y = 0, obstacle boxes standing on it, agents placed on the floor.
#include <functional>
#include <string>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"

namespace NavTest {

using namespace Platform;

constexpr float FrameTime = 1.0f / 60.0f;

inline SceneObject& AddBox(Scene& scene, const std::string& name, NavMeshSourceKind kind,
                           const glm::vec3& position, const glm::vec3& size) {
    SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    auto& source = object.AddComponent<NavMeshSource>();
    source.kind = kind;
    source.size = size;
    return object;
}

// A square floor of `side` units centred on the origin, top at y = 0.
inline SceneObject& AddFloor(Scene& scene, float side = 20.0f) {
    return AddBox(scene, "Floor", NavMeshSourceKind::Walkable, {0, -0.5f, 0}, {side, 1, side});
}

// An obstacle standing on the floor, `size.y` tall.
inline SceneObject& AddObstacle(Scene& scene, const glm::vec3& center, const glm::vec3& size) {
    return AddBox(scene, "Obstacle", NavMeshSourceKind::Obstacle,
                  {center.x, size.y * 0.5f, center.z}, size);
}

inline NavMeshAgent& AddAgent(Scene& scene, const glm::vec3& position,
                              const std::string& name = "Agent") {
    SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object.AddComponent<NavMeshAgent>();
}

// Steps frames until `done` holds or `seconds` of game time pass; true if it held.
inline bool RunUntil(Scene& scene, float seconds, const std::function<bool()>& done) {
    for (int frame = 0; frame < static_cast<int>(seconds / FrameTime); ++frame) {
        scene.Frame(FrameTime);
        if (done()) return true;
    }
    return false;
}

inline void StepFor(Scene& scene, float seconds) {
    RunUntil(scene, seconds, [] { return false; });
}

inline float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace NavTest
