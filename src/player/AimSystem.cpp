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

float AimSystem::RayExit(const glm::vec3& origin, const glm::vec3& direction, float length,
                         const glm::vec3& lower, const glm::vec3& upper) {
    float enter = 0.0f, exit = length;
    for (int axis = 0; axis < 3; ++axis) {
        float o = origin[axis], d = direction[axis];
        if (std::abs(d) < 1e-12f) {
            // Parallel to this pair of faces: inside between them or never.
            if (o < lower[axis] || o > upper[axis]) return -1.0f;
            continue;
        }
        float t1 = (lower[axis] - o) / d, t2 = (upper[axis] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (!(enter <= exit)) return -1.0f;
    }
    return exit;
}

void AimSystem::GatherEnemyBounds(const UnitBase& unit) {
    enemyBounds.clear();
    // A hit counts for the first character on the collider's object; every
    // character of another team puts all its object's colliders here, which
    // covers that and more.
    GetScene().FindAll(units);
    if (unitColliders.size() < units.size()) unitColliders.resize(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        UnitBase* other = units[i];
        // Team-mates' lists too, kept for when they change sides: read the
        // first frame, they need no allocation later in the battle.
        UnitColliders& known = unitColliders[i];
        const auto& components = other->GetSceneObject().Components();
        if (known.unit.Get() != other || known.componentCount != components.size() ||
            known.lastComponent.Get() != components.back().get()) {
            known.unit = other;
            known.componentCount = components.size();
            known.lastComponent = components.back().get();
            known.colliders.clear();
            for (const auto& component : components)
                if (auto* collider = dynamic_cast<Platform::Collider*>(component.get()))
                    known.colliders.emplace_back(collider);
        }
        if (other->TeamID() == unit.TeamID()) continue;
        for (const auto& colliderRef : known.colliders) {
            const Platform::Collider* collider = colliderRef.Get();
            if (!collider || collider->IsTrigger()) continue;
            Bounds box;
            if (!collider->WorldBounds(box.lower, box.upper)) continue;
            // Room for rounding: a grazing ray is cast rather than skipped.
            constexpr glm::vec3 slack{0.05f};
            enemyBounds.push_back({box.lower - slack, box.upper + slack, other});
        }
    }
}

bool AimSystem::IsHeld(const UnitBase* other) const {
    return std::find(targets.begin(), targets.end(), other) != targets.end();
}

void AimSystem::TakeHits(const UnitBase& unit) {
    for (const Platform::RaycastHit& hit : rayHits) {
        // Only the first collider counts: a wall or a team-mate in front
        // hides whoever stands behind it.
        if (!hit.collider) continue;
        auto* found = hit.collider->GetSceneObject().GetComponent<UnitBase>();
        if (!found || found->TeamID() == unit.TeamID()) continue;
        if (!IsHeld(found)) targets.emplace_back(found);
        hasUnitInHit = true;
    }
}

UnitBase* AimSystem::CurrentTarget() const {
    for (const auto& target : targets)
        if (UnitBase* unit = target.Get()) return unit;
    return nullptr;
}

void AimSystem::OnCreate() {
    SetRayCount(rayCount);
    ReserveTargets();
}

void AimSystem::ReserveTargets() {
    // Targets gather while the fan keeps hitting someone: room for a
    // crowded level's characters, so that a new peak mid-battle does not
    // grow the list.
    targets.reserve(ReservedTargets);
    // The fan's rays, from -ceil(n/2) to floor(n/2) steps, and a hit each.
    auto rays = static_cast<std::size_t>(std::max(rayCount, 0)) + 2;
    castDirections.reserve(rays);
    heldOnlyDirections.reserve(rays);
    rayHits.reserve(rays);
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
    // Only the rays that pass some enemy's box, as far as the farthest box
    // along any of them: a hit beyond it is no enemy, and a shorter ray has
    // the same first hit up to there.
    GatherEnemyBounds(*unit);
    castDirections.clear();
    heldOnlyDirections.clear();
    float reach = 0.0f;
    for (const glm::vec3& direction : rayDirections) {
        float length = glm::length(direction);
        if (!(length > 0.0f)) continue;
        glm::vec3 along = direction / length;
        float farthest = -1.0f;
        bool passesNewEnemy = false;
        for (const Bounds& box : enemyBounds) {
            float exit = RayExit(origin, along, Platform::PhysicsWorld::MaxRayDistance, box.lower,
                                 box.upper);
            farthest = std::max(farthest, exit);
            if (exit >= 0.0f && !passesNewEnemy) passesNewEnemy = !IsHeld(box.unit);
        }
        if (farthest < 0.0f) continue;
        reach = std::max(reach, farthest);
        // Whatever such a ray finds is held already, so it adds nothing:
        // it only tells whether some enemy is in the fan, which the first
        // of them may tell at once and the rest only when all else missed.
        if (passesNewEnemy || (castDirections.empty() && heldOnlyDirections.empty()))
            castDirections.push_back(direction);
        else
            heldOnlyDirections.push_back(direction);
    }
    // The rays against one state of the world (nothing moves between them),
    // so the colliders' poses reach the physics once a frame (a second cast
    // finds nothing left to push). It runs with no ray too: that push is
    // what the next step builds on every frame. The rays start inside the
    // player's own capsule, which a ray never reports, so its colliders are
    // left out before Bullet tests them. Every ray runs as far as the
    // farthest box along any of them, as the whole fan would.
    const float castReach = castDirections.empty() && heldOnlyDirections.empty()
                                ? Platform::PhysicsWorld::Unlimited
                                : reach + 0.1f;
    physics.RaycastEach(origin, castDirections, castReach,
                        Platform::PhysicsWorld::DefaultRaycastLayers, &unit->GetSceneObject(),
                        rayHits);
    TakeHits(*unit);
    if (!hasUnitInHit && !heldOnlyDirections.empty()) {
        physics.RaycastEach(origin, heldOnlyDirections, castReach,
                            Platform::PhysicsWorld::DefaultRaycastLayers, &unit->GetSceneObject(),
                            rayHits);
        TakeHits(*unit);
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
