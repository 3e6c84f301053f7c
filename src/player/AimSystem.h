#pragma once
// AimSystem: the player's automatic aim. Every frame a horizontal fan of
// rays spreads from the player's character; the first character of another
// team the fan finds becomes the target, and the hand anchor is turned so a
// throw flies at a point 1 unit above it.
//
// The target is sticky: it stays chosen for as long as some ray finds some
// enemy in every frame, even when no ray finds the target itself any more.
// Only a frame with no enemy in the fan resets the choice; the anchor then
// returns to its rest rotation.
//
// Rays are cast only where they can matter: a ray whose line passes no
// collider of another team's character cannot find an enemy, so it is not
// cast, and the others stop just past the farthest such collider along
// them (whatever lies beyond is hidden or no enemy). A ray that passes only
// enemies the aim already holds can change nothing but whether some enemy
// is in the fan at all: such rays are cast only when the others found
// none. The fan finds what the full fan would.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "framework/bootstrap/GameSystem.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collision.h"

namespace Arena {

class UnitBase;

class AimSystem : public Vantor::GameSystem {
public:
    // A throw is aimed this far above the target's position (its feet), world units.
    static constexpr float AimHeightAboveTarget = 1.0f;

    // Degrees between neighbouring rays.
    float angle = 10.0f;
    // Offset from the character's position (its feet) to every ray's origin, world axes.
    glm::vec3 rayGroundOffset{0.0f, 1.0f, 0.0f};

    std::int32_t RayCount() const { return rayCount; }
    // Sets the number of rays and the fan's reach derived from it: the rays
    // run from -RayMinimum() to RayMaximum() - 1 steps of `angle`.
    void SetRayCount(std::int32_t count);
    std::int32_t RayMinimum() const { return rayMinimum; }
    std::int32_t RayMaximum() const { return rayMaximum; }

    // The fan's directions for a character facing `forward`, in the order
    // they are cast; positive steps turn clockwise seen from above (towards
    // the character's right).
    std::vector<glm::vec3> RayDirections(const glm::vec3& forward) const;
    // The same into `out` (cleared first), which keeps its capacity.
    void RayDirections(const glm::vec3& forward, std::vector<glm::vec3>& out) const;

    // The character the aim holds now, or none.
    UnitBase* CurrentTarget() const;
    // Every enemy found since the last reset, in the order first found.
    const std::vector<Platform::Ref<UnitBase>>& Targets() const { return targets; }
    // The scene frame in which the aim last ran; -1 before it first runs.
    std::int64_t LastUpdateFrame() const { return lastUpdateFrame; }

    void OnCreate() override;
    void OnInit() override;
    void OnUpdate() override;
    void VisitFields(Platform::FieldVisitor& v) override;

    // How far along the ray from `origin` along unit `direction` (at most
    // `length`) it leaves the box, or a negative value when it misses it.
    static float RayExit(const glm::vec3& origin, const glm::vec3& direction, float length,
                         const glm::vec3& lower, const glm::vec3& upper);

private:
    // Fills enemyBounds for the character `unit` aims from.
    void GatherEnemyBounds(const UnitBase& unit);

    std::int32_t rayCount = 5;
    std::int32_t rayMinimum = 3;
    std::int32_t rayMaximum = 2;
    glm::quat originalRotate{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Platform::Ref<UnitBase>> targets;
    static constexpr std::size_t ReservedTargets = 64;
    void ReserveTargets();
    std::vector<glm::vec3> rayDirections;       // this frame's, kept to allocate nothing
    std::vector<Platform::RaycastHit> rayHits;  // one per cast direction, likewise
    // Boxes around the colliders of other teams' characters this frame.
    struct Bounds {
        glm::vec3 lower, upper;
        const UnitBase* unit = nullptr;
    };
    std::vector<Bounds> enemyBounds;
    std::vector<UnitBase*> units;  // the scene's characters, likewise
    // The colliders on each character's object, read again only when its
    // component list changed (components join at its end or leave it):
    // finding them takes a type test per component.
    struct UnitColliders {
        Platform::Ref<UnitBase> unit;
        std::size_t componentCount = 0;
        Platform::Ref<Platform::Component> lastComponent;
        std::vector<Platform::Ref<Platform::Collider>> colliders;
    };
    std::vector<UnitColliders> unitColliders;  // in the order of `units`
    std::vector<glm::vec3> castDirections;     // the fan's rays that can reach an enemy
    // Of those, the rays that pass only enemies already held (cast last).
    std::vector<glm::vec3> heldOnlyDirections;
    bool IsHeld(const UnitBase* unit) const;
    // Takes this frame's hits of one cast into the targets.
    void TakeHits(const UnitBase& unit);
    bool hasUnitInHit = false;
    std::int64_t lastUpdateFrame = -1;
};

}  // namespace Arena
