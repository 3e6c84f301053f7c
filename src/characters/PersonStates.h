#pragma once
// The nine states of a character's state machine, with their fixed numbers.
#include <array>
#include <cstdint>
#include <span>

#include "platform/assets/FieldVisitor.h"

namespace Arena {

enum class PersonStates : std::int32_t {
    Idle = 0,                      // stands still until the battle starts
    FindFreeBall = 1,              // decides on entry: walk to an own-team ball or wander
    MoveToTargetBall = 2,          // walks to the chosen ball until it is in hand
    FindEnemyTeamCharacter = 3,    // chooses the nearest standing character of another team
    MoveToTargetCharacter = 4,     // closes in to throwing range
    ShootBallToTarget = 5,         // aims and throws
    RunAwayFromEnemyWithBall = 6,  // wanders to random points for a while
    Freezing = 7,                  // no AI: the character the player steers
    Fallen = 8,                    // ragdoll after a hit, then gets up
};

// Every value with its name, for files, logs and the inspector.
inline std::span<const Platform::EnumName> EnumNames(PersonStates) {
    static constexpr std::array<Platform::EnumName, 9> names{{
        {0, "Idle"},
        {1, "FindFreeBall"},
        {2, "MoveToTargetBall"},
        {3, "FindEnemyTeamCharacter"},
        {4, "MoveToTargetCharacter"},
        {5, "ShootBallToTarget"},
        {6, "RunAwayFromEnemyWithBall"},
        {7, "Freezing"},
        {8, "Fallen"},
    }};
    return names;
}

}  // namespace Arena
