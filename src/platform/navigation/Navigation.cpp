#include "platform/navigation/Navigation.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <span>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/detail/NavMeshBuilder.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

constexpr const char* Module = "navigation";

// Steering values every agent shares (DetourCrowd's tested defaults for
// characters of radius 0.5).
constexpr float PathOptimizationRange = 15.0f;
constexpr float SeparationWeight = 2.0f;
constexpr unsigned char UpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                      DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                      DT_CROWD_SEPARATION;
// Where an agent is put on the mesh and a path's ends are found: the box
// the crowd searches when it places an agent.
const glm::vec3 PlacementHalfExtents{2.0f * Navigation::MaxAgentRadius,
                                     1.5f * Navigation::MaxAgentRadius,
                                     2.0f * Navigation::MaxAgentRadius};
// Destinations are looked for this far around the requested point, so a
// point on a wall, an obstacle top or in the band the agent radius keeps
// free still finds the floor beside it.
const glm::vec3 DestinationSearchExtents{2.0f, 2.0f, 2.0f};
// Below this speed an agent does not turn: its direction is noise.
constexpr float TurnMinSpeed = 0.1f;
// A destination asked for this near (units) the one the path was last
// planned to is reached by dragging the end of the path; further, it is
// planned anew. A drag that ends further than ShiftTolerance from the
// destination (a wall in between) is planned anew too.
constexpr float RetargetReach = 1.0f;
constexpr float ShiftTolerance = 1e-3f;
// A position change larger than this that the agent did not make is a move
// by someone else.
constexpr float ExternalMoveTolerance = 1e-3f;

glm::vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}
void ToArray(const glm::vec3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
void ZeroVelocity(dtCrowdAgent& agent) {
    for (float* v : {agent.vel, agent.nvel, agent.dvel}) v[0] = v[1] = v[2] = 0.0f;
}

static_assert(NavMeshAgent::MaxNeighboursLimit == DT_CROWDAGENT_MAX_NEIGHBOURS);
// The crowd's neighbour grid is searched over the whole range: no agent
// looks further than this.
constexpr float MaxNeighbourRange = 50.0f;

float FullNeighbourRange(const NavMeshAgent& agent) {
    float range = agent.neighbourRange;
    if (!(range > 0.01f)) return 0.01f;  // NaN too
    return std::min(range, MaxNeighbourRange);
}

// The range that keeps the agent to its cap of neighbours: the crowd finds
// the nearest agents within the range (up to its own limit, sorted by
// distance) and steers around all it found, so a range that stops between
// the cap-th and the next one of the last step caps it. Fewer than the cap
// found: the full range again; exactly the cap: the range stays, so a
// steady crowd does not swing between the two.
float CappedNeighbourRange(const NavMeshAgent& agent, const dtCrowdAgent& crowdAgent) {
    float full = FullNeighbourRange(agent);
    int cap = std::clamp(agent.maxNeighbours, 1, NavMeshAgent::MaxNeighboursLimit);
    if (cap >= DT_CROWDAGENT_MAX_NEIGHBOURS) return full;
    if (crowdAgent.nneis > cap) {
        float inner = std::sqrt(crowdAgent.neis[cap - 1].dist);
        float outer = std::sqrt(crowdAgent.neis[cap].dist);
        return std::min(full, 0.5f * (inner + outer));
    }
    if (crowdAgent.nneis == cap) return std::min(full, crowdAgent.params.collisionQueryRange);
    return full;
}

// An avoidance quality as read from a file: out of range is the default's.
ObstacleAvoidanceType AvoidanceOf(const NavMeshAgent& agent) {
    auto type = static_cast<std::int32_t>(agent.obstacleAvoidanceType);
    constexpr auto High = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    return type >= 0 && type <= static_cast<std::int32_t>(High) ? agent.obstacleAvoidanceType
                                                                : High;
}

// Candidate velocities the crowd scores: a centre and `rings` rings of
// `divisions` around the velocity it wants, refined `depth` times around
// the best one so far (depth x (1 + rings x divisions) samples). High is
// DetourCrowd's own default, the only setting before there was a choice.
struct AvoidanceSampling {
    unsigned char divisions, rings, depth;
};
constexpr AvoidanceSampling Sampling[] = {
    {7, 2, 5},  // none: never sampled; the slot keeps the default, which
                // agents that name no slot (0) take
    {5, 1, 1},  // low: 6
    {5, 2, 2},  // medium: 22
    {7, 2, 3},  // good: 45
    {7, 2, 5},  // high: 75
};
static_assert(std::size(Sampling) ==
              static_cast<std::size_t>(ObstacleAvoidanceType::HighQualityObstacleAvoidance) + 1);
static_assert(std::size(Sampling) <= DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS);

dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent, float maxSpeed, float neighbourRange) {
    dtCrowdAgentParams params{};
    params.radius = std::max(agent.radius, 0.01f);
    params.height = std::max(agent.height, 0.01f);
    params.maxAcceleration = std::max(agent.acceleration, 0.0f);
    params.maxSpeed = maxSpeed;
    params.collisionQueryRange = neighbourRange;
    params.pathOptimizationRange = PathOptimizationRange;
    params.separationWeight = SeparationWeight;
    ObstacleAvoidanceType avoidance = AvoidanceOf(agent);
    params.updateFlags =
        avoidance == ObstacleAvoidanceType::NoObstacleAvoidance
            ? static_cast<unsigned char>(UpdateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE)
            : UpdateFlags;
    params.obstacleAvoidanceType = static_cast<unsigned char>(avoidance);
    params.queryFilterType = 0;
    params.userData = const_cast<NavMeshAgent*>(&agent);
    return params;
}

// Whether the crowd's visibility shortcut can change the agent's path at
// the coming step. Every step it casts a ray from the agent towards its
// next corners and, if the ray passes, splices the polygons it crossed
// into the path up to the furthest polygon the path shares with them; a
// path of one polygon is its own furthest shared polygon, so nothing
// changes. The path stays that one polygon through the step before the
// shortcut while it reaches the destination: only a partial path is
// planned again, and reshaping (topology) needs three polygons. The ray is
// a fair part of a walking agent's step, and in an open arena agents
// often walk within one polygon.
// Nor can it while the agent's next corner is its destination: the
// straight line there runs through the path's polygons in order, and the
// ray along that line crosses those same polygons, so the splice gives the
// path back as it was. The corners are those of the last step; an agent
// that has just lost sight of its destination tries the shortcut a step
// later.
bool NeedsVisibilityShortcut(const dtCrowdAgent& agent) {
    if (agent.targetState == DT_CROWDAGENT_TARGET_VALID && agent.corridor.getPathCount() == 1 &&
        agent.corridor.getLastPoly() == agent.targetRef)
        return false;
    return !(agent.targetState == DT_CROWDAGENT_TARGET_VALID && agent.ncorners > 0 &&
             (agent.cornerFlags[0] & DT_STRAIGHTPATH_END) != 0);
}

// Whether the crowd's avoidance sampling would score the agent's candidate
// velocities against walls alone at the coming step: no other agent lies
// within its neighbour range, so there is nobody to steer around. The
// mesh already keeps its body clear of walls (it is carved for radius 0.5)
// and its path leads round them, so such an agent walks at the velocity
// its path asks for, where the sampling would give the nearest of its few
// candidates to it, bent away from walls ahead. An agent that found
// others at the last step is taken to have some still (looking costs more
// than it saves) and looks again once it found none: sampling resumes at
// the very step another agent comes within its range.
bool NobodyWithin(const dtCrowdAgent& agent, int self, std::span<const glm::vec3> spots,
                  float range) {
    if (agent.nneis > 0) return false;
    const float reach = range * range;
    const auto selfSpot = static_cast<float>(self);
    for (const glm::vec3& spot : spots) {
        float dx = spot.x - agent.npos[0], dz = spot.y - agent.npos[2];
        if (dx * dx + dz * dz <= reach && spot.z != selfSpot) return false;
    }
    return true;
}

// Turns `current` about the vertical axis towards facing `direction`, by at
// most `maxDegrees`.
glm::quat TurnTowards(const glm::quat& current, const glm::vec3& direction, float maxDegrees) {
    glm::quat wanted = glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0, 1, 0));
    float cosHalf = std::min(1.0f, std::abs(glm::dot(current, wanted)));
    float angle = glm::degrees(2.0f * std::acos(cosHalf));
    if (angle <= maxDegrees || angle < 1e-3f) return wanted;
    return glm::slerp(current, wanted, maxDegrees / angle);
}

}  // namespace

void Navigation::DetourDeleter::operator()(dtNavMesh* p) const {
    dtFreeNavMesh(p);
}
void Navigation::DetourDeleter::operator()(dtNavMeshQuery* p) const {
    dtFreeNavMeshQuery(p);
}
void Navigation::DetourDeleter::operator()(dtCrowd* p) const {
    dtFreeCrowd(p);
}

Navigation::Navigation(Scene& scene) : scene(scene) {}

void Navigation::SetUpObstacleAvoidance(dtCrowd& crowd) {
    // DetourCrowd's own weights for every quality; only the sampling differs.
    const dtObstacleAvoidanceParams defaults = *crowd.getObstacleAvoidanceParams(0);
    for (std::size_t i = 0; i < std::size(Sampling); ++i) {
        dtObstacleAvoidanceParams params = defaults;
        params.adaptiveDivs = Sampling[i].divisions;
        params.adaptiveRings = Sampling[i].rings;
        params.adaptiveDepth = Sampling[i].depth;
        crowd.setObstacleAvoidanceParams(static_cast<int>(i), &params);
    }
}

Navigation::~Navigation() {
    // Agents normally leave first (objects die before services); any left
    // must not point at a dead service.
    for (NavMeshAgent* agent : agents) {
        agent->navigation = nullptr;
        agent->crowdIndex = -1;
    }
}

// --- Building --------------------------------------------------------------

bool Navigation::Build() {
    return Build(NavMeshBuildSettings{});
}

bool Navigation::Build(const NavMeshBuildSettings& newSettings) {
    // 1. Gather the geometry of every active source.
    NavMeshGeometry geometry;
    std::vector<bool> walkable;
    for (NavMeshSource* source : scene.FindAll<NavMeshSource>()) {
        if (!source->IsActiveAndEnabled()) continue;
        source->AppendTriangles(geometry);
        walkable.resize(geometry.TriangleCount(), source->kind == NavMeshSourceKind::Walkable);
    }
    auto fail = [&](const std::string& why) {
        Log::Error(Module, "[{}] Build: {}; {}", scene.Name(), why,
                   mesh ? "the previous navigation mesh stays in use" : "agents stay off the mesh");
        return false;
    };
    if (std::find(walkable.begin(), walkable.end(), true) == walkable.end())
        return fail("no active NavMeshSource of kind Walkable");

    // 2. Voxelise and polygonise.
    detail::NavMeshTileData tile;
    std::string error;
    if (!detail::BuildNavMeshTile(geometry, walkable, newSettings, tile, error)) return fail(error);

    // 3. The Detour mesh, its query and a fresh crowd on it.
    std::unique_ptr<dtNavMesh, DetourDeleter> newMesh(dtAllocNavMesh());
    if (!newMesh || dtStatusFailed(newMesh->init(tile.data, tile.size, DT_TILE_FREE_DATA))) {
        dtFree(tile.data);
        return fail("Detour rejected the built mesh");
    }
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> newQuery(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, DetourDeleter> newCrowd(dtAllocCrowd());
    if (!newQuery || dtStatusFailed(newQuery->init(newMesh.get(), MaxQueryNodes)) || !newCrowd ||
        // The crowd sizes its grid's cells as three times the radius it is
        // given; the rest of what that radius sizes (its own placement box)
        // changes nothing here: agents are put at a point already found on
        // the mesh, and the mesh never changes under a crowd.
        !newCrowd->init(MaxAgents, NeighbourGridCell / 3.0f, newMesh.get()))
        return fail("could not set up queries on the built mesh");
    SetUpObstacleAvoidance(*newCrowd);

    // 4. Swap in: the old crowd's agents go with it, then every enabled
    //    agent joins the new one where its object stands.
    for (NavMeshAgent* agent : agents) agent->crowdIndex = -1;
    crowd = std::move(newCrowd);
    query = std::move(newQuery);
    mesh = std::move(newMesh);
    pathStart.valid = pathEnd.valid = false;
    settings = newSettings;

    std::vector<glm::vec3> floorPoints;
    for (int t = 0; t < geometry.TriangleCount(); ++t) {
        if (!walkable[t]) continue;
        const int* tri = &geometry.triangles[3 * t];
        glm::vec3 a = ToVec(&geometry.vertices[3 * tri[0]]),
                  b = ToVec(&geometry.vertices[3 * tri[1]]),
                  c = ToVec(&geometry.vertices[3 * tri[2]]);
        glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        if (normal.y > 0.999f) floorPoints.push_back((a + b + c) / 3.0f);
    }
    surfaceOffset = MeasureSurfaceOffset(floorPoints);

    for (NavMeshAgent* agent : agents) Insert(*agent);
    Log::Info(Module, "[{}] built a navigation mesh of {} polygons", scene.Name(),
              tile.polygonCount);
    return true;
}

float Navigation::MeasureSurfaceOffset(const std::vector<glm::vec3>& floorPoints) const {
    // The lift depends on how the floor falls on the voxel grid, so it is
    // read off the mesh over flat floor rather than assumed.
    std::vector<float> lifts;
    const float halfExtents[3] = {settings.cellSize, settings.agentMaxClimb + settings.cellHeight,
                                  settings.cellSize};
    for (const glm::vec3& point : floorPoints) {
        float center[3], nearest[3];
        ToArray(point, center);
        dtPolyRef ref = 0;
        bool over = false;
        query->findNearestPoly(center, halfExtents, crowd->getFilter(0), &ref, nearest, &over);
        if (ref != 0 && over) lifts.push_back(nearest[1] - point.y);
    }
    if (lifts.empty()) return settings.cellHeight;
    std::nth_element(lifts.begin(), lifts.begin() + lifts.size() / 2, lifts.end());
    return std::clamp(lifts[lifts.size() / 2], 0.0f, settings.agentMaxClimb);
}

// --- Queries ---------------------------------------------------------------

unsigned int Navigation::FindNearest(const glm::vec3& point, const glm::vec3& halfExtents,
                                     glm::vec3& nearest) const {
    if (!query) return 0;
    float center[3], extents[3], found[3];
    ToArray(point + glm::vec3(0.0f, surfaceOffset, 0.0f), center);
    ToArray(halfExtents, extents);
    dtPolyRef ref = 0;
    // A query can succeed and still find nothing: only ref tells.
    if (dtStatusFailed(query->findNearestPoly(center, extents, crowd->getFilter(0), &ref, found)) ||
        ref == 0)
        return 0;
    // Detour picks among polygons whose bounds touch the box, so the point
    // it returns can lie well outside it (beside a hole a polygon's bounds
    // cover the hole): such a point is not near.
    glm::vec3 gap = glm::abs(ToVec(found) - ToVec(center));
    if (gap.x > extents[0] + 1e-3f || gap.y > extents[1] + 1e-3f || gap.z > extents[2] + 1e-3f)
        return 0;
    nearest = ToVec(found);
    return ref;
}

unsigned int Navigation::FindPlaced(const glm::vec3& point, NearestMemo& memo,
                                    glm::vec3& nearest) const {
    if (!(memo.valid && memo.point == point)) {
        memo.ref = FindNearest(point, PlacementHalfExtents, memo.nearest);
        memo.point = point;
        memo.valid = query != nullptr;
    }
    if (memo.ref) nearest = memo.nearest;
    return memo.ref;
}

bool Navigation::SamplePosition(const glm::vec3& point, float maxDistance, NavMeshHit& hit) const {
    if (maxDistance < 0.0f) return false;
    glm::vec3 nearest;
    if (!FindNearest(point, glm::vec3(maxDistance), nearest)) return false;
    glm::vec3 floor = nearest - glm::vec3(0.0f, surfaceOffset, 0.0f);
    float distance = glm::distance(point, floor);
    // The search box's corners reach beyond the sphere the caller asked for.
    if (distance > maxDistance) return false;
    hit.position = floor;
    hit.distance = distance;
    return true;
}

bool Navigation::CalculatePath(const glm::vec3& from, const glm::vec3& to,
                               NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    glm::vec3 start, end;
    dtPolyRef startRef = FindPlaced(from, pathStart, start);
    dtPolyRef endRef = FindPlaced(to, pathEnd, end);
    if (!startRef || !endRef) return false;

    constexpr int MaxPolys = 256;
    dtPolyRef polys[MaxPolys];
    int polyCount = 0;
    dtStatus status = query->findPath(startRef, endRef, &start.x, &end.x, crowd->getFilter(0),
                                      polys, &polyCount, MaxPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    // A partial path ends at the polygon nearest the target.
    glm::vec3 goal = end;
    if (polys[polyCount - 1] != endRef)
        query->closestPointOnPoly(polys[polyCount - 1], &end.x, &goal.x, nullptr);

    float corners[MaxPolys * 3];
    int cornerCount = 0;
    query->findStraightPath(&start.x, &goal.x, polys, polyCount, corners, nullptr, nullptr,
                            &cornerCount, MaxPolys);
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(ToVec(&corners[3 * i]) - glm::vec3(0.0f, surfaceOffset, 0.0f));
    bool complete = polys[polyCount - 1] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return complete;
}

int Navigation::ActiveAgentCount() const {
    if (!crowd) return 0;
    int count = 0;
    for (int i = 0; i < crowd->getAgentCount(); ++i)
        if (crowd->getAgent(i)->active) ++count;
    return count;
}

int Navigation::PolygonCount() const {
    if (!mesh) return 0;
    int count = 0;
    const dtNavMesh& constMesh = *mesh;
    for (int i = 0; i < constMesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = constMesh.getTile(i); tile && tile->header)
            count += tile->header->polyCount;
    return count;
}

// --- Agents ----------------------------------------------------------------

void Navigation::Register(NavMeshAgent& agent) {
    agent.navigation = this;
    agents.push_back(&agent);
    Insert(agent);
}

void Navigation::Unregister(NavMeshAgent& agent) {
    Remove(agent);
    agents.erase(std::remove(agents.begin(), agents.end(), &agent), agents.end());
    agent.navigation = nullptr;
}

void Navigation::Insert(NavMeshAgent& agent) {
    if (!crowd) return;
    glm::vec3 position = agent.GetTransform().Position();
    agent.writtenPosition = position;
    // The crowd would place an agent however far the polygon it finds is;
    // one that is not near the mesh stays out until its object is moved.
    glm::vec3 onMesh;
    if (!FindNearest(position, PlacementHalfExtents, onMesh)) return;
    dtCrowdAgentParams params = ParamsOf(
        agent, agent.isStopped ? 0.0f : std::max(agent.speed, 0.0f), FullNeighbourRange(agent));
    agent.crowdIndex = crowd->addAgent(&onMesh.x, &params);
    if (agent.crowdIndex < 0) {
        Log::Error(
            Module,
            "[{}] NavMeshAgent: the crowd is full ({} agents); this agent stays off the mesh",
            agent.GetSceneObject().Path(), MaxAgents);
        return;
    }
    if (agent.hasTarget &&
        !RequestTarget(agent, agent.target - glm::vec3(0.0f, surfaceOffset, 0.0f)))
        agent.hasTarget = false;
}

void Navigation::Remove(NavMeshAgent& agent) {
    if (crowd && agent.crowdIndex >= 0) crowd->removeAgent(agent.crowdIndex);
    agent.crowdIndex = -1;
}

void Navigation::Reinsert(NavMeshAgent& agent) {
    Remove(agent);
    Insert(agent);
}

bool Navigation::RequestTarget(NavMeshAgent& agent, const glm::vec3& point) {
    if (!agent.isOnNavMesh()) return false;
    // The destination being walked to already (the AI asks again every
    // frame): a new request would only throw away the path the crowd has
    // planned, or is planning, and search it again. The very point asked
    // for last time needs no mesh lookup either: the mesh has not changed
    // since (a rebuild asks anew for every agent).
    const dtCrowdAgent& ag = *crowd->getAgent(agent.crowdIndex);
    bool walking = agent.hasTarget && ag.targetState != DT_CROWDAGENT_TARGET_NONE &&
                   ag.targetState != DT_CROWDAGENT_TARGET_FAILED &&
                   ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
    if (walking && point == agent.requestedPoint) return true;
    glm::vec3 nearest;
    dtPolyRef ref = FindNearest(point, DestinationSearchExtents, nearest);
    if (!ref) return false;
    if (!(walking && ag.targetRef == ref && agent.target == nearest) &&
        !(walking && ShiftTarget(agent, ref, nearest))) {
        if (!crowd->requestMoveTarget(agent.crowdIndex, ref, &nearest.x)) return false;
        agent.plannedTarget = nearest;
    }
    agent.hasTarget = true;
    agent.target = nearest;
    agent.requestedPoint = point;
    return true;
}

bool Navigation::ShiftTarget(NavMeshAgent& agent, unsigned int ref, const glm::vec3& nearest) {
    // A destination that moves a little at a time (a character chasing
    // another asks for where the other is now, every frame) drags the end
    // of the path along the surface, as far as it does not run into a wall.
    // Planning anew each time would search the path again, throw away the
    // shortcuts already found on it and gather the walls around the agent
    // again. Once the destination is RetargetReach from where it was last
    // planned to, it is planned anew, so the path cannot wander off behind
    // it.
    dtCrowdAgent& ag = *crowd->getEditableAgent(agent.crowdIndex);
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.corridor.getLastPoly() != ag.targetRef ||
        glm::distance(nearest, agent.plannedTarget) > RetargetReach)
        return false;
    const dtQueryFilter* filter = crowd->getFilter(ag.params.queryFilterType);
    // A failed or blocked drag may have moved the end part of the way: the
    // new plan the caller then asks for replaces the whole path.
    if (!ag.corridor.moveTargetPosition(&nearest.x, query.get(), filter) ||
        ag.corridor.getLastPoly() != ref ||
        dtVdist2DSqr(ag.corridor.getTarget(), &nearest.x) > ShiftTolerance * ShiftTolerance)
        return false;
    // The drag keeps the old end's height; the path ends exactly at the
    // destination.
    int count = ag.corridor.getPathCount();
    if (count > MaxPathPolygons) return false;
    std::copy_n(ag.corridor.getPath(), count, shiftedPath.begin());
    ag.corridor.setCorridor(&nearest.x, shiftedPath.data(), count);
    ag.targetRef = ref;
    dtVcopy(ag.targetPos, &nearest.x);
    return true;
}

void Navigation::StopInPlace(NavMeshAgent& agent) {
    if (!agent.isOnNavMesh()) return;
    crowd->resetMoveTarget(agent.crowdIndex);
    // Without this the agent coasts on its old velocity for most of a metre.
    ZeroVelocity(*crowd->getEditableAgent(agent.crowdIndex));
}

bool Navigation::MoveAgent(NavMeshAgent& agent, const glm::vec3& offset) {
    if (!agent.isOnNavMesh()) return false;
    dtCrowdAgent& ag = *crowd->getEditableAgent(agent.crowdIndex);
    // What the crowd does with its own integration step: slide the corridor's
    // start along the surface, which clips against the mesh edges and keeps
    // the rest of the path.
    glm::vec3 wanted = ToVec(ag.npos) + offset;
    ag.corridor.movePosition(&wanted.x, query.get(), crowd->getFilter(ag.params.queryFilterType));
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (ag.targetState == DT_CROWDAGENT_TARGET_NONE)
        ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    glm::vec3 floor = ToVec(ag.npos) - glm::vec3(0.0f, surfaceOffset, 0.0f);
    agent.GetTransform().SetPosition(floor);
    agent.writtenPosition = floor;
    return true;
}

void Navigation::SyncParameters(NavMeshAgent& agent) {
    dtCrowdAgent& ag = *crowd->getEditableAgent(agent.crowdIndex);
    bool arrived = agent.stoppingDistance > 0.0f && agent.hasPath() && !agent.pathPending() &&
                   agent.remainingDistance() <= agent.stoppingDistance;
    bool held = agent.isStopped || agent.speed <= 0.0f || arrived;
    dtCrowdAgentParams wanted =
        ParamsOf(agent, held ? 0.0f : agent.speed, CappedNeighbourRange(agent, ag));
    if (!NeedsVisibilityShortcut(ag))
        wanted.updateFlags =
            static_cast<unsigned char>(wanted.updateFlags & ~DT_CROWD_OPTIMIZE_VIS);
    if ((wanted.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0 &&
        NobodyWithin(ag, agent.crowdIndex, std::span(spots.data(), spotCount),
                     wanted.collisionQueryRange))
        wanted.updateFlags =
            static_cast<unsigned char>(wanted.updateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE);
    const dtCrowdAgentParams& now = ag.params;
    if (wanted.maxSpeed != now.maxSpeed || wanted.maxAcceleration != now.maxAcceleration ||
        wanted.radius != now.radius || wanted.height != now.height ||
        wanted.collisionQueryRange != now.collisionQueryRange ||
        wanted.obstacleAvoidanceType != now.obstacleAvoidanceType ||
        wanted.updateFlags != now.updateFlags)
        crowd->updateAgentParameters(agent.crowdIndex, &wanted);
    // A zero top speed alone still lets the agent brake over a few frames.
    if (held) ZeroVelocity(ag);
}

void Navigation::WritePose(NavMeshAgent& agent, float deltaTime) {
    const dtCrowdAgent& ag = *crowd->getAgent(agent.crowdIndex);
    glm::vec3 floor = ToVec(ag.npos) - glm::vec3(0.0f, surfaceOffset, 0.0f);
    Transform& transform = agent.GetTransform();
    transform.SetPosition(floor);
    agent.writtenPosition = floor;

    glm::vec3 flat(ag.vel[0], 0.0f, ag.vel[2]);
    if (agent.updateRotation && agent.hasPath() && glm::length(flat) > TurnMinSpeed)
        transform.SetRotation(
            TurnTowards(transform.Rotation(), flat, agent.angularSpeed * deltaTime));
}

void Navigation::OnAgentsStep(float deltaTime) {
    if (!crowd) return;
    // 1. Objects moved by someone else take their agents with them; then
    //    the agents' settings reach the crowd.
    for (NavMeshAgent* agent : agents)
        if (glm::distance(agent->GetTransform().Position(), agent->writtenPosition) >
            ExternalMoveTolerance)
            Reinsert(*agent);
    // Where every agent stands as the step begins (x, z and its crowd slot),
    // for the agents that look whether anybody is near.
    spotCount = 0;
    for (NavMeshAgent* agent : agents)
        if (agent->isOnNavMesh()) {
            const dtCrowdAgent& ag = *crowd->getAgent(agent->crowdIndex);
            spots[spotCount++] = {ag.npos[0], ag.npos[2], static_cast<float>(agent->crowdIndex)};
        }
    for (NavMeshAgent* agent : agents)
        if (agent->isOnNavMesh()) SyncParameters(*agent);
    // 2. Plan, steer, avoid and move every agent at once.
    crowd->update(deltaTime, nullptr);
    // 3. Objects follow their agents.
    for (NavMeshAgent* agent : agents)
        if (agent->isOnNavMesh()) WritePose(*agent, deltaTime);
}

}  // namespace Platform
