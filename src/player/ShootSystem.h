#pragma once
// ShootSystem: the throw. Lifting the finger (or the mouse button, or
// pressing space) with a ball in hand starts the wind-up: the animator's
// "Throw" goes true, and in the first frame in which the summed frame times
// reach delayForThrowDisableTime the ball leaves the hand along the hand
// anchor's forward axis. Releases during the wind-up are ignored.
//
// The computer characters throw through the same launch, by dispatching
// ShootSignal. Balls of the player's team fly faster the longer the match
// runs: RoundTime / AddPlayerTeamBallSpeedPerSeconds x
// PlayerTeamBallSpeedPerAdding, at most MaxAddSpeed. The system also keeps
// GameData.RoundTime.
#include "framework/bootstrap/GameSystem.h"
#include "platform/services/Signal.h"

namespace Arena {

class BallBase;

class ShootSystem : public Vantor::GameSystem {
public:
    // The cap of the player team's speed bonus, units per second.
    static constexpr float MaxAddSpeed = 8.5f;

    // Seconds from the throw command to the launch.
    float delayForThrowDisableTime = 0.2f;

    // A throw has been commanded and the launch is pending.
    bool IsShootPending() const { return isShoot; }
    // Whether the player's throw input came this frame: the primary pointer
    // (first finger or left mouse button) was released, or space pressed.
    static bool ThrowReleased();

    void OnInit() override;
    void OnUpdate() override;
    void VisitFields(Platform::FieldVisitor& v) override;

private:
    void PlayerConditionForShooting();
    // Launches `ball` from its thrower's hand; nothing when there is no ball
    // or it is not in a hand.
    void Shoot(BallBase* ball);

    float throwPassedTime = 0.0f;
    bool isShoot = false;
};

}  // namespace Arena
