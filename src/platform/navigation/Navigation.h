#pragma once
// The scene's navigation: one navigation mesh built from the level's
// NavMeshSource geometry, the queries on it, and the crowd that moves every
// NavMeshAgent.
//
//     auto& navigation = scene.GetService<Navigation>();
//     navigation.Build();                       // once the level is placed
//     agent.SetDestination({10, 0, 4});         // agents walk from the next frame
//
// Heights: the mesh surface floats a little (about one cell height, 0.1)
// above the geometry it was built from. Every position this service and its
// agents hand out is a floor height: the lift is measured at build time and
// taken off, so an object placed at a sampled point stands on the floor, and
// agents' objects keep their feet on it. Positions handed in may be on the
// floor or on the mesh; both find the same polygon.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneService.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace Platform {

class Scene;
class NavMeshAgent;

// How the mesh is carved from the geometry. Lengths are world units; the
// defaults suit characters of radius 0.5 and height 2 on arenas of some
// 40 x 40 units (about 25 ms to build).
struct NavMeshBuildSettings {
    float cellSize = 0.2f;        // horizontal voxel size; 0.1 is finer and ~4x slower
    float cellHeight = 0.1f;      // vertical voxel size
    float agentRadius = 0.5f;     // walls are kept this far away (rounded up to cells: 0.6)
    float agentHeight = 2.0f;     // lower overhangs are not walkable
    float agentMaxClimb = 0.4f;   // steps up to this are walkable; keep below the lowest obstacle
    float agentMaxSlope = 45.0f;  // degrees
    float maxEdgeLength = 12.0f;  // longest polygon edge along walls
    float maxSimplificationError = 1.3f;  // cells a contour may stray from the voxels
    int minRegionArea = 64;               // cells: smaller islands are dropped
    int mergeRegionArea = 400;            // cells: smaller regions merge with neighbours
    int maxVerticesPerPolygon = 6;
    float detailSampleDistance = 1.2f;  // 6 cells
    float detailSampleMaxError = 0.1f;  // one cell height
};

// The nearest point of the mesh found by SamplePosition.
struct NavMeshHit {
    glm::vec3 position{0.0f};  // floor height
    float distance = 0.0f;     // from the query point
};

enum class NavMeshPathStatus {
    Complete,  // reaches the target
    Partial,   // ends at the reachable point closest to the target
    Invalid,   // no path: no mesh, or an end is off the mesh
};

// A path as the straight line segments an agent would walk.
struct NavMeshPath {
    std::vector<glm::vec3> corners;  // start, turning points, end (floor heights)
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
};

class Navigation : public SceneService {
public:
    // Agents the crowd holds at once; more are reported and stay off the mesh.
    static constexpr int MaxAgents = 128;
    // The crowd's largest agent radius; it sizes the placement search box
    // (2r, 1.5r, 2r) around an agent's position.
    static constexpr float MaxAgentRadius = 0.5f;
    // Side of the cells of the crowd's neighbour grid. Each step every agent
    // asks the grid for the agents within its neighbour range and checks the
    // distance of each one found, so the cells only decide how many are
    // looked at: cells as wide as the characters' range (3) cost fewer
    // lookups than cells of the agents' size.
    static constexpr float NeighbourGridCell = 3.0f;
    // Search nodes of path queries.
    static constexpr int MaxQueryNodes = 2048;
    // Polygons an agent's path holds at most (the crowd's own limit).
    static constexpr int MaxPathPolygons = 256;

    explicit Navigation(Scene& scene);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Builds the mesh from every active, enabled NavMeshSource of the scene
    // and (re)inserts every enabled agent where its object stands, keeping
    // its destination. False, with one error logged, when nothing walkable
    // came out; the previous mesh, if any, then stays in use.
    bool Build();
    bool Build(const NavMeshBuildSettings& settings);
    bool HasMesh() const { return mesh != nullptr; }
    const NavMeshBuildSettings& Settings() const { return settings; }

    // The nearest mesh point within `maxDistance` of `point`; false if none.
    bool SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) const;
    // The walk from `from` to `to`; both are snapped to the mesh first
    // (within the agents' placement box). False unless the path is complete.
    // A caller asking every frame towards a goal that holds still (a ball
    // lying on its spawner) has that end's lookup made once.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const;

    // Steps the crowd once and writes each agent's object pose.
    void OnAgentsStep(float deltaTime) override;

    // Agents in the crowd: enabled and placed on the mesh.
    int ActiveAgentCount() const;
    // Polygons of the current mesh; 0 without one.
    int PolygonCount() const;
    // How far the mesh surface sits above the floor it was built from.
    float SurfaceOffset() const { return surfaceOffset; }

    // Gives `crowd` the avoidance sampling of each ObstacleAvoidanceType in
    // the slot of its number, as Build does for every crowd it makes; for
    // tools and benchmarks that run a crowd of their own.
    static void SetUpObstacleAvoidance(dtCrowd& crowd);

    // The Detour objects, for tools and benchmarks; nullptr without a mesh.
    dtNavMesh* DetourMesh() const { return mesh.get(); }
    dtNavMeshQuery* DetourQuery() const { return query.get(); }
    dtCrowd* DetourCrowd() const { return crowd.get(); }

private:
    friend class NavMeshAgent;

    struct DetourDeleter {
        void operator()(dtNavMesh* p) const;
        void operator()(dtNavMeshQuery* p) const;
        void operator()(dtCrowd* p) const;
    };

    // Called by NavMeshAgent on enable and disable.
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);

    // Crowd membership of one agent.
    void Insert(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    void Reinsert(NavMeshAgent& agent);
    bool RequestTarget(NavMeshAgent& agent, const glm::vec3& point);
    bool ShiftTarget(NavMeshAgent& agent, unsigned int ref, const glm::vec3& nearest);
    void StopInPlace(NavMeshAgent& agent);
    bool MoveAgent(NavMeshAgent& agent, const glm::vec3& offset);
    void SyncParameters(NavMeshAgent& agent);
    void WritePose(NavMeshAgent& agent, float deltaTime);

    // The polygon nearest to `point` within `halfExtents`; 0 if none.
    unsigned int FindNearest(const glm::vec3& point, const glm::vec3& halfExtents,
                             glm::vec3& nearest) const;
    // FindNearest in the placement box, remembering the last answer for
    // each end of CalculatePath (the mesh it was found on is the current
    // one until the next build).
    struct NearestMemo {
        bool valid = false;
        glm::vec3 point{0.0f}, nearest{0.0f};
        unsigned int ref = 0;
    };
    unsigned int FindPlaced(const glm::vec3& point, NearestMemo& memo, glm::vec3& nearest) const;
    float MeasureSurfaceOffset(const std::vector<glm::vec3>& floorPoints) const;

    Scene& scene;
    NavMeshBuildSettings settings;
    std::unique_ptr<dtNavMesh, DetourDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unique_ptr<dtCrowd, DetourDeleter> crowd;
    float surfaceOffset = 0.0f;
    // Every enabled agent, in the order they were enabled.
    std::vector<NavMeshAgent*> agents;
    // Room to copy a path whose end was dragged (the crowd's longest path).
    std::array<unsigned int, MaxPathPolygons> shiftedPath{};
    // Where the agents stand at the start of a step: x, z, crowd slot.
    std::array<glm::vec3, MaxAgents> spots{};
    int spotCount = 0;
    mutable NearestMemo pathStart, pathEnd;
};

}  // namespace Platform
