#pragma once
// ColoringSystem: writes team colours into materials. Every recolouring goes
// through ColoringSignal (a material and a team number): the team's colour
// from GameConfig.TeamColors (first entry with that ID) into "_MainColor",
// "_Tint", "_TopColor" and "_FoamColor", and "_Saturation" 1 for a team
// other than the player's, 1.2 for the player's own body, unchanged for the
// player's team-mates and balls. At OnInit every character is coloured once.
//
// It must be in the Loading state before the ball spawner system, so that
// the first balls are laid coloured.
#include <cstdint>
#include <memory>
#include <set>

#include "framework/bootstrap/GameSystem.h"

namespace Platform {
class Material;
}

namespace Arena {

class ColoringSignal;

class ColoringSystem : public Vantor::GameSystem {
public:
    static constexpr float PlayerSaturation = 1.2f;
    static constexpr float OtherTeamSaturation = 1.0f;

    ColoringSystem();
    ~ColoringSystem() override;

    void OnInit() override;
    void OnDestroy() override;

private:
    void Coloring(Platform::Material* targetMaterial, std::int32_t teamId);

    std::shared_ptr<ColoringSignal> coloringSignal;
    // Teams already reported as having no colour (one error per team).
    std::set<std::int32_t> reportedMissing;
    bool subscribed = false;
};

}  // namespace Arena
