#pragma once
// The crowd-agent parameters our NavMeshAgent gives DetourCrowd, for the
// benchmarks' bare-library side, so both sides steer alike.
#include <recastnavigation/DetourCrowd.h>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"

inline dtCrowdAgentParams BareAgentParams() {
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = Platform::NavMeshAgent::DefaultSpeed;
    params.collisionQueryRange = 6.0f;
    params.pathOptimizationRange = 15.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return params;
}

// An agent's avoidance quality: the crowd's sampling slot of that quality
// (a bare crowd needs BareAvoidanceSlots once) and, for none, no sampling.
inline void BareAvoidance(const Platform::NavMeshAgent& agent, dtCrowdAgentParams& params) {
    params.obstacleAvoidanceType = static_cast<unsigned char>(agent.obstacleAvoidanceType);
    if (agent.obstacleAvoidanceType == Platform::ObstacleAvoidanceType::NoObstacleAvoidance)
        params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
}

// Fills a bare crowd's sampling slots as our Navigation fills its crowd's;
// slot 0, which BareAgentParams() takes, keeps DetourCrowd's default.
inline void BareAvoidanceSlots(dtCrowd& crowd) {
    Platform::Navigation::SetUpObstacleAvoidance(crowd);
}

// The same from an agent's own settings (a template's, say).
inline dtCrowdAgentParams BareAgentParams(const Platform::NavMeshAgent& agent) {
    dtCrowdAgentParams params = BareAgentParams();
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    params.collisionQueryRange = agent.neighbourRange;
    BareAvoidance(agent, params);
    return params;
}
