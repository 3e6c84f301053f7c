/*
 * Turns a material and a team number into colours and saturation, through the single method
 * Coloring. Signals dispatched elsewhere reach it through the listener, while OnInit calls it
 * directly for the characters already in the match. OnInit and OnDestroy pair the subscription
 * through one flag. The colour comes from the config, and the player's character in the match data
 * decides the saturation.
 */
#include "balls/ColoringSystem.h"

#include "characters/UnitBase.h"
#include "data/ColoringSignal.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/SignalHub.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(ColoringSystem)

ColoringSystem::ColoringSystem() : coloringSignal(Platform::SignalHub::Get<ColoringSignal>()) {}

ColoringSystem::~ColoringSystem() = default;

void ColoringSystem::OnInit() {
    // The flag keeps a repeated OnInit from adding this listener again. Subscribing comes before
    // the match test, so later signals are answered even without a match.
    if (!subscribed) {
        coloringSignal->AddListener(this, &ColoringSystem::Coloring);
        subscribed = true;
    }
    if (!game) return;
    for (auto& ref : game->UnitBases)
        if (UnitBase* unit = ref.Get(); unit && unit->SkinnedMeshRenderer)
            Coloring(&unit->SkinnedMeshRenderer->GetMaterial(), unit->TeamID());
}

void ColoringSystem::OnDestroy() {
    if (subscribed) coloringSignal->RemoveListener(this, &ColoringSystem::Coloring);
    subscribed = false;
}

void ColoringSystem::Coloring(Platform::Material* targetMaterial, std::int32_t teamId) {
    if (!targetMaterial) return;
    // A missing config takes the same path as a team without a colour: the error is logged and the
    // material stays untouched.
    std::optional<TeamColor> entry = config ? config->FindTeamColor(teamId) : std::nullopt;
    if (!entry) {
        // Painting white or a guessed colour would pass a broken colour table
        // off as a team; the material keeps its colours and the table's
        // author hears of it once per team.
        if (reportedMissing.insert(teamId).second)
            Platform::Log::Error("balls",
                                 "GameConfig.TeamColors has no colour for team {}; its "
                                 "characters and balls keep their previous colours",
                                 teamId);
        return;
    }
    // With the player on team 2, a team 5 material gets 1.0, the player's own body 1.2, and a team
    // 2 ball keeps its value. With no player set, saturation is left alone.
    UnitBase* playerUnit = game ? game->Player.Get() : nullptr;
    if (playerUnit && playerUnit->TeamID() != teamId) {
        targetMaterial->SetFloat(Platform::Material::Saturation, OtherTeamSaturation);
    } else if (playerUnit && playerUnit->SkinnedMeshRenderer &&
               targetMaterial == &playerUnit->SkinnedMeshRenderer->GetMaterial()) {
        targetMaterial->SetFloat(Platform::Material::Saturation, PlayerSaturation);
    }
    Platform::Color color = entry->Color();
    targetMaterial->SetColor(Platform::Material::MainColor, color);
    targetMaterial->SetColor(Platform::Material::Tint, color);
    targetMaterial->SetColor(Platform::Material::TopColor, color);
    targetMaterial->SetColor(Platform::Material::FoamColor, color);
}

}  // namespace Arena
