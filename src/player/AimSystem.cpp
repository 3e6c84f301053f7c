#include "player/AimSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "characters/UnitBase.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Arena {
namespace {

// The rotation whose forward axis is `direction`, world up as up; none for
// a zero direction. Straight up or down keeps world forward as the up hint.
std::optional<glm::quat> LookRotation(glm::vec3 direction) {
    if (glm::dot(direction, direction) < 1e-12f) return std::nullopt;
    direction = glm::normalize(direction);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (std::abs(direction.y) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::quatLookAtLH(direction, up);
}

}  // namespace

VANTOR_REGISTER_SYSTEM(AimSystem)

void AimSystem::SetRayCount(std::int32_t count) {
    rayCount = count;
    // The fan reaches one step further to the left for an odd count: for 5
    // rays it runs from -3 to +1 steps.
    rayMinimum = static_cast<std::int32_t>(std::ceil(count / 2.0));
    rayMaximum = static_cast<std::int32_t>(std::floor(count / 2.0));
}

std::vector<glm::vec3> AimSystem::RayDirections(const glm::vec3& forward) const {
    std::vector<glm::vec3> directions;
    RayDirections(forward, directions);
    return directions;
}

void AimSystem::RayDirections(const glm::vec3& forward, std::vector<glm::vec3>& directions) const {
    directions.clear();
    for (std::int32_t i = -rayMinimum; i < rayMaximum; ++i) {
        // A positive turn about world up takes +z towards +x: clockwise seen
        // from above, towards the character's right.
        glm::quat turn = glm::angleAxis(glm::radians(angle * static_cast<float>(i)),
                                        glm::vec3(0.0f, 1.0f, 0.0f));
        directions.push_back(turn * forward);
    }
}

UnitBase* AimSystem::CurrentTarget() const {
    for (const auto& target : targets)
        if (UnitBase* unit = target.Get()) return unit;
    return nullptr;
}

void AimSystem::OnCreate() {
    SetRayCount(rayCount);
}

void AimSystem::OnInit() {
    UnitBase* unit = game ? game->Player.Get() : nullptr;
    if (unit && unit->BallPositionInHeand)
        originalRotate = unit->BallPositionInHeand->LocalRotation();
}

void AimSystem::OnUpdate() {
    lastUpdateFrame = GetScene().GetTime().frameCount;
    UnitBase* unit = game ? game->Player.Get() : nullptr;
    if (!unit) return;
    Platform::Transform& body = unit->GetTransform();
    auto& physics = GetScene().GetService<Platform::PhysicsWorld>();

    hasUnitInHit = false;
    glm::vec3 origin = body.Position() + rayGroundOffset;
    RayDirections(body.Forward(), rayDirections);
    // The whole fan against one state of the world (nothing moves between
    // its rays), so the colliders' poses reach the physics once a frame.
    physics.RaycastEach(origin, rayDirections, Platform::PhysicsWorld::Unlimited,
                        Platform::PhysicsWorld::DefaultRaycastLayers, rayHits);
    for (const Platform::RaycastHit& hit : rayHits) {
        // Only the first collider counts: a wall or a team-mate in front
        // hides whoever stands behind it.
        if (!hit.collider) continue;
        auto* found = hit.collider->GetSceneObject().GetComponent<UnitBase>();
        if (!found || found->TeamID() == unit->TeamID()) continue;
        if (std::find(targets.begin(), targets.end(), found) == targets.end())
            targets.emplace_back(found);
        hasUnitInHit = true;
    }
    if (!hasUnitInHit) targets.clear();

    Platform::Transform* anchor = unit->BallPositionInHeand.Get();
    if (!anchor) return;
    if (UnitBase* target = CurrentTarget()) {
        glm::vec3 aim = target->GetTransform().Position() - anchor->Position();
        aim.y += AimHeightAboveTarget;
        if (auto rotation = LookRotation(aim)) anchor->SetRotation(*rotation);
    } else {
        anchor->SetLocalRotation(originalRotate);
    }
}

void AimSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystem::VisitFields(v);
    v.Field("angle", angle);
    v.Field("rayCount", rayCount);
    v.Field("rayGroundOffset", rayGroundOffset);
    v.Field("rayMinimum", rayMinimum);
    v.Field("rayMaximum", rayMaximum);
}

}  // namespace Arena
