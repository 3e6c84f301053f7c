#pragma once
// A character that walks on the scene's navigation mesh: a DetourCrowd agent
// driven through Navigation, which writes the object's position (and, while
// it follows a path, its facing) once per frame after Update.
//
// Life on the mesh:
//  - Enabling the component puts the agent on the mesh where its object
//    stands (within 1 unit sideways, 0.75 up or down); disabling takes it
//    off. Disable, move the object, enable: that is a teleport. An agent
//    enabled before the mesh is built joins when it is.
//  - Setting the object's position while the agent is enabled also moves
//    the agent there at the next step, keeping its destination.
//  - An agent too far from the mesh stays where it is and reports
//    isOnNavMesh() false; it tries again wherever its object is next put.
//  - The destination survives disable/enable and rebuilds of the mesh.
//
// Heights are floor heights (see Navigation.h): the object's feet stand on
// the floor, not on the mesh that floats about 0.1 above it.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/EnumNames.h"
#include "platform/scene/Component.h"

namespace Platform {

class Navigation;

// How carefully an agent chooses its velocity around other agents and
// walls. Each step the crowd scores a pattern of candidate velocities by how
// soon they would meet something and keeps the best; a better quality tries
// more candidates, finer, and costs about that many times more (per agent
// and step: Low 6, Medium 22, Good 45, High 75). An agent with no other
// agent within its neighbour range scores none, whatever its quality: the
// mesh and its path keep it off the walls. Without avoidance an agent
// walks straight at its path and is only kept apart from the others by
// separation and by pushing, so it bumps into them.
enum class ObstacleAvoidanceType : std::int32_t {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

// Files may name the quality instead of giving its number.
inline std::span<const EnumName> EnumNames(ObstacleAvoidanceType) {
    static constexpr std::array<EnumName, 5> names{{
        {0, "NoObstacleAvoidance"},
        {1, "LowQualityObstacleAvoidance"},
        {2, "MedQualityObstacleAvoidance"},
        {3, "GoodQualityObstacleAvoidance"},
        {4, "HighQualityObstacleAvoidance"},
    }};
    return names;
}

class NavMeshAgent : public Component {
public:
    static constexpr float DefaultSpeed = 3.5f;

    // Top walking speed along a path, units per second. 0 holds the agent
    // where it is, still on its path and keeping its destination.
    float speed = DefaultSpeed;
    // Units per second squared, to speed up and to brake.
    float acceleration = 8.0f;
    // Degrees per second the object turns towards its velocity.
    float angularSpeed = 120.0f;
    // The agent stops walking once the rest of its path is this short.
    float stoppingDistance = 0.0f;
    // Body size for steering around other agents (the mesh itself is carved
    // for radius 0.5 and height 2).
    float radius = 0.5f;
    float height = 2.0f;
    // How far around it (units) the agent looks for other agents and walls
    // to steer around, and how many of the nearest agents found it steers
    // around, 1 to MaxNeighboursLimit. What a crowd step costs grows with
    // both: a sparse arena does with a short range, a packed one with a
    // small cap. The cap takes the agents found at the previous step.
    static constexpr int MaxNeighboursLimit = 6;
    float neighbourRange = 6.0f;
    int maxNeighbours = MaxNeighboursLimit;
    // How carefully it steers around what it found (see the type above).
    ObstacleAvoidanceType obstacleAvoidanceType =
        ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    // Turn the object towards its velocity while it follows a path.
    bool updateRotation = true;
    // Holds the agent on its path, like speed 0, without touching `speed`.
    bool isStopped = false;

    // Walks to the mesh point nearest `point` (searched within 2 units).
    // False when the agent is not on the mesh or no mesh point is near; an
    // earlier destination is then kept. The walk starts at the next step.
    bool SetDestination(const glm::vec3& point);
    // Forgets the destination and stops at once (no coasting).
    void ResetPath();
    // Slides by `offset` (world units) along the mesh surface at once: no
    // path finding, no speed limit, walls stop the part of the move that
    // goes into them. A destination is kept. False when not on the mesh.
    bool Move(const glm::vec3& offset);

    bool isOnNavMesh() const;
    // A destination is set (being planned or walked) and was not reset.
    bool hasPath() const;
    // The path to the destination is still being planned.
    bool pathPending() const;
    // Length of the rest of the path, units; 0 without a path.
    float remainingDistance() const;
    // The destination on the mesh, or the object's position without one.
    glm::vec3 destination() const;
    // Current velocity, units per second; zero off the mesh.
    glm::vec3 velocity() const;

    void OnEnable() override;
    void OnDisable() override;
    void CheckFields(std::vector<FieldProblem>& problems) const override;

    void VisitFields(FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("acceleration", acceleration);
        v.Field("angularSpeed", angularSpeed);
        v.Field("stoppingDistance", stoppingDistance);
        v.Field("radius", radius);
        v.Field("height", height);
        v.Field("updateRotation", updateRotation);
        v.Field("neighbourRange", neighbourRange);
        v.Field("maxNeighbours", maxNeighbours);
        v.Field("obstacleAvoidanceType", obstacleAvoidanceType);
    }

private:
    friend class Navigation;

    Navigation* navigation = nullptr;  // set while enabled
    int crowdIndex = -1;               // slot in the crowd, -1 when not in it
    bool hasTarget = false;
    glm::vec3 target{0.0f};  // on the mesh surface
    // The point the destination was asked for with, as given.
    glm::vec3 requestedPoint{0.0f};
    // The destination the path was last planned to (on the mesh surface).
    glm::vec3 plannedTarget{0.0f};
    // Where the agent last put its object; a difference means someone else
    // moved it.
    glm::vec3 writtenPosition{0.0f};
};

}  // namespace Platform
