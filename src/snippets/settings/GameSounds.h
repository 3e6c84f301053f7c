#pragma once
// GameSounds: the match's sound effects, played from the game's signals and
// state changes: a throw, a hit, a ball bursting, a pick-up, the countdown's
// ticks and its "Battle!", a win and a loss.
//
// A hit is SwapTeamSignal; throws, bursts and pick-ups are read from the
// balls themselves each frame (a ball taking off, landing in a hand, ending
// its flight), so every kind of ball and every thrower, player or computer,
// sounds alike without each of them knowing about sound.
//
// Sound follows the settings panel's sound switch (OnSoundStateChanged) and
// starts from the stored flag, so a player who switched it off hears
// nothing from the first frame on. The sounds themselves are described in a
// SoundBank asset and synthesised by the engine's mixer.
#include <string_view>
#include <vector>

#include "framework/bootstrap/GameStateID.h"
#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Platform {
class SoundBank;
class Transform;
}  // namespace Platform

namespace Arena {
class BallBase;
class UnitBase;
}  // namespace Arena

namespace Snippets::Settings {

class SettingsUI;

class GameSounds : public Platform::Component {
public:
    // Names of the sounds in the bank.
    static constexpr std::string_view ThrowSound = "throw";
    static constexpr std::string_view HitSound = "hit";
    static constexpr std::string_view BurstSound = "burst";
    static constexpr std::string_view PickUpSound = "pickup";
    static constexpr std::string_view TickSound = "tick";
    static constexpr std::string_view GoSound = "go";
    static constexpr std::string_view WinSound = "win";
    static constexpr std::string_view LossSound = "loss";
    // The countdown shows 3, 2, 1 and "Battle!" for this long each.
    static constexpr float CountdownStep = 0.6f;

    Platform::SoundBank* bank = nullptr;
    // The panel whose sound switch is followed; the scene's first one when
    // not set.
    Platform::Ref<SettingsUI> settingsPanel;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("bank", bank);
        v.Field("settingsPanel", settingsPanel);
    }
    void OnStart() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Plays the bank's sound `name` (an error once per missing name).
    void Play(std::string_view name);
    void OnSoundStateChanged(bool on);

private:
    void OnStateEnter(Vantor::GameStateID state);
    void OnSwapTeam(Arena::UnitBase* unit, std::int32_t team);
    Platform::Routine Countdown();
    bool InCountdown() const;
    void WatchBalls();

    struct BallState {
        bool flying = false;
        bool held = false;
        std::uint64_t seen = 0;  // the last frame the ball was active
    };
    static constexpr std::size_t ReservedBalls = 128;
    // A flat list: a map node per new ball would allocate mid-battle, and a
    // battle has few balls to look through.
    struct SeenBall {
        const Arena::BallBase* ball = nullptr;
        BallState state;
    };
    std::vector<SeenBall> balls;
    std::vector<Arena::BallBase*> activeBalls;  // this frame's, kept to allocate nothing
    std::uint64_t frame = 0;

    Platform::RoutineHandle countdown{};
    bool subscribedToBootstrap = false;
};

}  // namespace Snippets::Settings
