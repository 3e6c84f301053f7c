#pragma once
// SwapTeamSystem: the bookkeeping of conversions. Every character a ball of
// another team hits joins the thrower's team: it moves between the team
// lists of the match and falls as a ragdoll. When it was the player's own
// character, the player takes over a team-mate, or loses when none is left;
// when the player's team holds everyone, the match is won. The team counters
// on the game screen follow every change, and a haptic pulse marks it.
#include <cstdint>

#include "framework/bootstrap/GameSystemWithScreen.h"

namespace Arena {

class GameUIScreen;
class UnitBase;

class SwapTeamSystem : public Vantor::GameSystemWithScreen<GameUIScreen> {
public:
    // Screen-layout units each team member adds to its counter's bar; a
    // bar is widthMultiply * members + 150 wide.
    float widthMultiply = 20.0f;

    // Base width of every bar, screen-layout units.
    static constexpr float BarBaseWidth = 150.0f;
    // Vertical distance between two counters, screen-layout units.
    static constexpr float CounterSpacing = 97.37f;

    // Conversions this system carried out in the match (for reports).
    int Conversions() const { return conversions; }

    void OnInit() override;
    void VisitFields(Platform::FieldVisitor& v) override;

private:
    // Listener of SwapTeamSignal: `unitSwapTeam` was hit by a ball of team
    // `teamID` and joins it.
    void SpawnTeam(UnitBase* unitSwapTeam, std::int32_t teamID);
    // The part of a conversion that concerns the player's own character;
    // `oldID` is its team before the conversion.
    void PlayerTakeHit(UnitBase* unitSwapTeam, std::int32_t oldID);
    // Room in every team's list for every character of the match.
    void ReserveTeamLists();
    // Refreshes, sorts, shakes and places the counters.
    void UpdateTeamCounters();

    int conversions = 0;
};

}  // namespace Arena
