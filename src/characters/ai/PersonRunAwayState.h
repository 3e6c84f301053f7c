#pragma once
// RunAwayFromEnemyWithBall: a timed wander. The character walks to points
// found by rays cast in random directions (towards walls and obstacles) for
// 1.5 to 3.5 seconds, then looks for a ball again, with or without one in
// hand. It ignores the other characters.
#include <glm/glm.hpp>

#include "characters/IState.h"
#include "characters/PersonStates.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace Arena {

class UnitBase;
class GameData;

class PersonRunAwayState : public IState<PersonStates> {
public:
    static constexpr float MinVisitTime = 1.5f;     // seconds
    static constexpr float MaxVisitTime = 3.5f;     // seconds
    static constexpr float RayLength = 100.0f;      // world units
    static constexpr float RayHeight = 1.0f;        // above the agent's object
    static constexpr float ArrivedDistance = 1.5f;  // a new point is chosen nearer than this

    PersonRunAwayState(StateMachine<PersonStates>& machine, PersonStates key, GameData* game,
                       UnitBase* thisUnit);

    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    glm::vec3 MovePoint() const { return movePoint; }
    float VisitTime() const { return timePassedBeforeTryFindFreeBall; }

private:
    // A ray in a random direction around the character; its hit, at the
    // character's height, becomes the move point. A miss keeps the old one.
    void ChooseMovePoint();

    Platform::Ref<Platform::Animator> animator;
    Platform::Ref<GameData> game;
    Platform::Ref<UnitBase> thisUnit;
    float timePassedBeforeTryFindFreeBall = 5.0f;
    float currentTimePassedBeforeTryFindFreeBall = 0.0f;
    glm::vec3 movePoint{0.0f};
};

}  // namespace Arena
