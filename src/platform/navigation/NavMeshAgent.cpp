/*
 * Scene component that fronts one agent of the Detour crowd owned by Navigation. Enabling
 * registers it with the scene's service and disabling takes it out again; orders such as
 * SetDestination and Move are passed on to the service, while the state queries read the crowd's
 * agent directly through `crowdIndex`. Without a service or an active crowd agent, orders return
 * false and queries fall back to false, zero or the object's own position.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <fmt/format.h>
#include <recastnavigation/DetourCrowd.h>

#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Platform {
namespace {

// Crowd slots outlive the agents in them, so an inactive one counts as no agent. The pointer leads
// into the crowd's own storage; look it up afresh for each query instead of keeping it.
const dtCrowdAgent* CrowdAgent(const Navigation* navigation, int index) {
    if (!navigation || index < 0 || !navigation->DetourCrowd()) return nullptr;
    const dtCrowdAgent* agent = navigation->DetourCrowd()->getAgent(index);
    return agent && agent->active ? agent : nullptr;
}

glm::vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

void NavMeshAgent::OnEnable() {
    GetScene().GetService<Navigation>().Register(*this);
}

void NavMeshAgent::OnDisable() {
    // The scene may be tearing down without ever having made the service.
    if (auto* service = GetScene().TryGetService<Navigation>()) service->Unregister(*this);
}

void NavMeshAgent::CheckFields(std::vector<FieldProblem>& problems) const {
    // Written as a negated test so that NaN is reported too.
    if (!(neighbourRange > 0.0f))
        problems.push_back({"neighbourRange", fmt::format("{} is not above 0", neighbourRange)});
    if (maxNeighbours < 1 || maxNeighbours > MaxNeighboursLimit)
        problems.push_back({"maxNeighbours", fmt::format("{} is outside 1 to {}", maxNeighbours,
                                                         MaxNeighboursLimit)});
    // Checked as a number because the field can hold a value that no enumerator names.
    auto avoidance = static_cast<std::int32_t>(obstacleAvoidanceType);
    if (avoidance < 0 ||
        avoidance > static_cast<std::int32_t>(ObstacleAvoidanceType::HighQualityObstacleAvoidance))
        problems.push_back({"obstacleAvoidanceType",
                            fmt::format("{} is outside 0 (none) to 4 (high quality)", avoidance)});
}

bool NavMeshAgent::SetDestination(const glm::vec3& point) {
    return navigation && navigation->RequestTarget(*this, point);
}

void NavMeshAgent::ResetPath() {
    // Cleared even without a service, so hasPath() turns false in either case.
    hasTarget = false;
    if (navigation) navigation->StopInPlace(*this);
}

bool NavMeshAgent::Move(const glm::vec3& offset) {
    return navigation && navigation->MoveAgent(*this, offset);
}

bool NavMeshAgent::isOnNavMesh() const {
    const dtCrowdAgent* agent = CrowdAgent(navigation, crowdIndex);
    return agent && agent->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::hasPath() const {
    const dtCrowdAgent* agent = CrowdAgent(navigation, crowdIndex);
    // A request still being worked out already counts as a path; only a failed or absent target
    // does not. So pathPending() implies hasPath().
    return hasTarget && agent && agent->targetState != DT_CROWDAGENT_TARGET_FAILED &&
           agent->targetState != DT_CROWDAGENT_TARGET_NONE;
}

bool NavMeshAgent::pathPending() const {
    const dtCrowdAgent* agent = CrowdAgent(navigation, crowdIndex);
    return hasTarget && agent &&
           (agent->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
            agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
            agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

float NavMeshAgent::remainingDistance() const {
    // 0 also means there is no path, so callers testing for arrival need hasPath() as well. Past
    // this check the agent is known to exist, which is why the pointer below goes untested.
    if (!hasPath()) return 0.0f;
    const dtCrowdAgent* agent = CrowdAgent(navigation, crowdIndex);
    // The crowd keeps only the next few corners; past the last one the rest
    // is counted as a straight line to the destination.
    glm::vec3 at = ToVec(agent->npos);
    float length = 0.0f;
    bool reachedEnd = false;
    for (int i = 0; i < agent->ncorners; ++i) {
        glm::vec3 corner = ToVec(&agent->cornerVerts[3 * i]);
        length += glm::distance(at, corner);
        at = corner;
        reachedEnd = (agent->cornerFlags[i] & DT_STRAIGHTPATH_END) != 0;
    }
    // From (0,0,0) with corners (3,0,0) and (3,0,4) and the target at (3,0,10), the sum is 3 + 4 +
    // 6 = 13; had the last corner carried the end flag, it would stay 7. With no corners it is the
    // straight line to the target.
    if (!reachedEnd) length += glm::distance(at, target);
    return length;
}

glm::vec3 NavMeshAgent::destination() const {
    if (!hasTarget || !navigation) return GetTransform().Position();
    // `target` includes the surface offset in its height, so it is taken off again here: a target
    // at y 1.2 with an offset of 0.2 gives 1.0.
    return target - glm::vec3(0.0f, navigation->SurfaceOffset(), 0.0f);
}

glm::vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* agent = CrowdAgent(navigation, crowdIndex);
    // An agent in the invalid state is off the mesh, so its stored velocity is not reported.
    return agent && agent->state != DT_CROWDAGENT_STATE_INVALID ? ToVec(agent->vel)
                                                                : glm::vec3(0.0f);
}

PLATFORM_REGISTER_COMPONENT(NavMeshAgent)

}  // namespace Platform
