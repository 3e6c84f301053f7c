/*
 * Wanders for a random time and then hands over to FindFreeBall. OnEnter picks a point and a
 * duration, Tick walks there and picks another point on arrival, and ChooseMovePoint finds the
 * points by raycast. The clock is independent of arrival, so the visit ends even if no point is
 * reached.
 */
#include "characters/ai/PersonRunAwayState.h"

#include <glm/gtc/quaternion.hpp>

#include "characters/StateMachine.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/services/Random.h"

namespace Arena {

PersonRunAwayState::PersonRunAwayState(StateMachine<PersonStates>& machine, PersonStates key,
                                       GameData* game, UnitBase* thisUnit)
    : IState(machine, key), animator(thisUnit->Animator), game(game), thisUnit(thisUnit) {}

void PersonRunAwayState::OnEnter() {
    ChooseMovePoint();
    timePassedBeforeTryFindFreeBall = Platform::Random::Range(MinVisitTime, MaxVisitTime);
    currentTimePassedBeforeTryFindFreeBall = 0.0f;
    if (animator) animator->SetFloat("Move", 1.0f);
}

void PersonRunAwayState::Tick() {
    UnitBase& unit = *thisUnit;
    currentTimePassedBeforeTryFindFreeBall += unit.GetScene().GetTime().deltaTime;
    if (Platform::NavMeshAgent* agent = unit.NavMeshAgent.Get()) {
        agent->SetDestination(movePoint);
        // The point comes from a collider's surface, which the character may be unable to stand
        // on, so coming near counts as arriving. The new point goes to the agent on the next
        // frame.
        if (glm::distance(agent->GetTransform().Position(), movePoint) < ArrivedDistance)
            ChooseMovePoint();
    }
    if (currentTimePassedBeforeTryFindFreeBall >= timePassedBeforeTryFindFreeBall)
        stateMachine.SetState(PersonStates::FindFreeBall);
}

void PersonRunAwayState::OnExit() {}

void PersonRunAwayState::ChooseMovePoint() {
    UnitBase& unit = *thisUnit;
    Platform::Transform& body = unit.GetTransform();
    float angle = glm::radians(Platform::Random::Range(0.0f, 360.0f));
    // Turning about the vertical axis changes only the heading: 90 degrees takes a forward of (0,
    // 0, 1) to (1, 0, 0).
    glm::vec3 direction = glm::angleAxis(angle, glm::vec3(0, 1, 0)) * body.Forward();
    glm::vec3 from =
        unit.NavMeshAgent ? unit.NavMeshAgent->GetTransform().Position() : body.Position();
    // Raises the start of the ray by RayHeight above the agent's position.
    from.y += RayHeight;
    // Any collider in the default layers will do: walls and obstacles give
    // points to walk towards. Reachability is the agent's business.
    Platform::RaycastHit hit;
    if (!unit.GetScene().GetService<Platform::PhysicsWorld>().Raycast(
            from, direction, RayLength, Platform::PhysicsWorld::DefaultRaycastLayers, hit))
        return;  // a miss keeps the previous point
    // The hit's height is dropped, since the arrival test measures in three dimensions: a hit at
    // (4, 1, 9) with the body at height 0 becomes (4, 0, 9).
    movePoint = {hit.point.x, body.Position().y, hit.point.z};
}

}  // namespace Arena
