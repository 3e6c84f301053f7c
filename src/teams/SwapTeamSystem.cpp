#include "teams/SwapTeamSystem.h"

#include <algorithm>
#include <string>

#include "balls/BallBase.h"
#include "characters/PersonStates.h"
#include "characters/UnitBase.h"
#include "characters/UnitStateMachine.h"
#include "data/ColoringSignal.h"
#include "data/EnableAllStateMachinesSignal.h"
#include "data/SwapTeamSignal.h"
#include "flow/GameUIScreen.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/haptics/Haptics.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Random.h"
#include "platform/services/SignalHub.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "teams/TeamCounterUI.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(SwapTeamSystem)

namespace {

// The counters' little jolt after every change.
constexpr float ShakeSeconds = 0.2f;
constexpr float ShakeStrength = 0.3f;
constexpr int ShakeVibrato = 5;
constexpr float ShakeRandomness = 90.0f;

void Remove(std::vector<Platform::Ref<UnitBase>>& team, UnitBase* unit) {
    auto it = std::find(team.begin(), team.end(), unit);
    if (it != team.end()) team.erase(it);
}

}  // namespace

void SwapTeamSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystemWithScreen::VisitFields(v);
    v.Field("widthMultiply", widthMultiply);
}

void SwapTeamSystem::OnInit() {
    // Bound to this system: it is dropped with the scene even if the hub
    // is not cleared.
    Platform::SignalHub::Get<SwapTeamSignal>()->AddListener(this, &SwapTeamSystem::SpawnTeam);
    ReserveTeamLists();
    UpdateTeamCounters();
}

void SwapTeamSystem::ReserveTeamLists() {
    // Any team may come to hold every character: room for all of them in
    // each list now, so that a conversion mid-battle does not grow one.
    for (auto& [team, members] : game->UnitsInTeam) members.reserve(game->UnitBases.size());
}

void SwapTeamSystem::SpawnTeam(UnitBase* unitSwapTeam, std::int32_t teamID) {
    if (game->BattleCompleted || !unitSwapTeam) return;
    ++conversions;

    // Move between the team lists first, so that the takeover below already
    // sees the old team without this character.
    if (auto from = game->UnitsInTeam.find(unitSwapTeam->TeamID()); from != game->UnitsInTeam.end())
        Remove(from->second, unitSwapTeam);
    game->UnitsInTeam[teamID].push_back(unitSwapTeam);

    if (unitSwapTeam->UnitStateMachine)
        unitSwapTeam->UnitStateMachine->EnableStateMachine(true, PersonStates::Fallen);
    PlayerTakeHit(unitSwapTeam, unitSwapTeam->TeamID());

    unitSwapTeam->SetTeamID(teamID);
    // The carried ball changes sides with its carrier and stays in its hand.
    if (BallBase* ball = unitSwapTeam->BallInHand.Get()) ball->SetTeamID(teamID);

    UnitBase* playerUnit = game->Player.Get();
    if (!game->BattleCompleted && !game->PlayerWin && player->TutorialCompleted && playerUnit &&
        game->UnitsInTeam[playerUnit->TeamID()].size() == game->UnitBases.size()) {
        game->PlayerWin = true;
        game->BattleCompleted = true;
        Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::Result);
    }

    UpdateTeamCounters();
}

void SwapTeamSystem::PlayerTakeHit(UnitBase* unitSwapTeam, std::int32_t oldID) {
    UnitBase* playerUnit = game->Player.Get();
    if (!playerUnit || &playerUnit->GetTransform() != &unitSwapTeam->GetTransform()) {
        Platform::Haptics::SoftImpact();
        return;
    }

    std::vector<Platform::Ref<UnitBase>>& mates = game->UnitsInTeam[oldID];
    if (!mates.empty()) {
        UnitBase* next = mates[static_cast<std::size_t>(
                                   Platform::Random::Range(0, static_cast<int>(mates.size())))]
                             .Get();
        game->Player = next;
        if (next->BallPositionInHeand)
            next->BallPositionInHeand->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        if (next->UnitStateMachine)
            next->UnitStateMachine->EnableStateMachine(false, PersonStates::Idle);
        if (next->SkinnedMeshRenderer)
            Platform::SignalHub::Get<ColoringSignal>()->Dispatch(
                &next->SkinnedMeshRenderer->GetMaterial(), next->TeamID());
        Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::MainCharacterChange);
        Platform::Haptics::LightImpact();
        return;
    }

    // The last of the player's team: the match is lost, and nothing may
    // convert anybody any more.
    game->BattleCompleted = true;
    Platform::SignalHub::Get<SwapTeamSignal>()->RemoveAllListeners();
    Platform::SignalHub::Get<EnableAllStateMachinesSignal>()->Dispatch(false);
    Vantor::Bootstrap::Instance()->ChangeGameState(Vantor::GameStateID::Result);
    Platform::Haptics::LightImpact();
}

void SwapTeamSystem::UpdateTeamCounters() {
    if (!screen) return;
    std::vector<Platform::Ref<TeamCounterUI>>& counters = screen->TeamCounterUI;

    for (std::size_t i = 0; i < counters.size();) {
        TeamCounterUI* counter = counters[i].Get();
        if (!counter) {
            // A counter destroyed by someone else: forget it rather than crash.
            counters.erase(counters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        auto team = game->UnitsInTeam.find(counter->TeamID);
        if (team == game->UnitsInTeam.end()) {
            counter->GetSceneObject().SetActive(false);
            ++i;
            continue;
        }
        const auto members = static_cast<std::int32_t>(team->second.size());
        counter->TeamCount = members;
        if (members == 0) {
            // A team that has been wiped out never comes back.
            counters.erase(counters.begin() + static_cast<std::ptrdiff_t>(i));
            GetScene().Destroy(counter->GetSceneObject());
            continue;
        }
        if (counter->Counter) counter->Counter->text = std::to_string(members);
        if (counter->ProgressBar)
            if (auto* bar = counter->ProgressBar->GetComponent<Platform::RectTransform>())
                bar->sizeDelta.x = widthMultiply * static_cast<float>(members) + BarBaseWidth;
        ++i;
    }

    // Stable, so counters of equal size keep their order from one refresh
    // to the next instead of trading places: an insertion sort, as
    // std::stable_sort takes a heap buffer on every call and there are only
    // a few counters.
    for (std::size_t i = 1; i < counters.size(); ++i)
        for (std::size_t j = i; j > 0 && counters[j]->TeamCount < counters[j - 1]->TeamCount; --j)
            std::swap(counters[j], counters[j - 1]);

    const auto n = static_cast<int>(counters.size());
    for (int k = n; k >= 1; --k) {
        TeamCounterUI& counter = *counters[static_cast<std::size_t>(k - 1)];
        Platform::Transform& transform = counter.GetTransform();
        Platform::Tween::RewindAll(transform);
        Platform::Tween::ShakeScale(transform, ShakeSeconds, ShakeStrength, ShakeVibrato,
                                    ShakeRandomness, true);
        // The largest team on top, every smaller one a row further down
        // (UI y grows downwards).
        if (auto* rect = counter.GetComponent<Platform::RectTransform>())
            rect->anchoredPosition = {0.0f, static_cast<float>(n - k) * CounterSpacing};
    }
}

}  // namespace Arena
