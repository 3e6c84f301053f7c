#pragma once
// The crowd-agent parameters our NavMeshAgent gives DetourCrowd, for the
// benchmarks' bare-library side, so both sides steer alike.
#include <recastnavigation/DetourCrowd.h>

#include "platform/navigation/NavMeshAgent.h"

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

// The same from an agent's own settings (a template's, say).
inline dtCrowdAgentParams BareAgentParams(const Platform::NavMeshAgent& agent) {
    dtCrowdAgentParams params = BareAgentParams();
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    params.collisionQueryRange = agent.neighbourRange;
    return params;
}
