#pragma once
// BallSpawner: a team's spot on the arena floor that holds at most one lying
// ball of that team. A character of the team picks the ball up by walking
// onto the spawner's trigger volume; the spawner system then waits out
// ColdownSpawn and lays the next ball.
//
// The spawner object carries a trigger volume (for the pick-up) and a thin
// solid pad (so area queries find it), and optionally a Pad renderer shown
// in the team's colour.
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Platform {
class Template;
class MeshRenderer;
}  // namespace Platform

namespace Arena {

class BallBase;

class BallSpawner : public Platform::Component {
public:
    // Template of the balls this spawner lays (a BallBase template).
    Platform::Template* BallTypeSpawning = nullptr;
    // Seconds between the taking of a ball and the laying of the next.
    float ColdownSpawn = 3.0f;
    // The ball lying on the spawner, or none (taken, or not laid yet).
    Platform::Ref<BallBase> BallSlot;
    // The visible pad, coloured in the team's colour; optional.
    Platform::Ref<Platform::MeshRenderer> Pad;

    std::int32_t TeamID() const { return teamID; }
    void SetTeamID(std::int32_t id) { teamID = id; }

    // Whether a ball lies here ready to be picked up. A spawner that was
    // wiped out by another team reads as empty for good.
    bool HasBall() const;
    // Wiped out by a burst of another team: it holds no ball and lays none.
    // Level spawners stay in GameData.BallSpawns in this state.
    bool Removed() const { return removed; }
    void MarkRemoved();

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    std::int32_t teamID = 0;
    bool removed = false;
};

}  // namespace Arena
