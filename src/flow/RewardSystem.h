#pragma once
// RewardSystem: pays the match's reward when the result is shown, and runs
// the money animation that leads into the next match.
//
// On entering Result (once per match): the reward is drawn between the
// configured bounds of the outcome, rounded half to even, shown in the
// outcome's window and credited at once; a win also moves the player to the
// next level and shows the winner dancing under the finish camera.
// GoToLobbyState (the windows' continue control) then flies ten money icons
// to the counter, saves and reloads the scene; after a loss the next lobby
// skips itself.
#include <cstdint>

#include "framework/bootstrap/GameSystemWithScreen.h"
#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"

namespace Platform {
class Template;
class Transform;
class VirtualCamera;
class RectTransform;
class Text;
}  // namespace Platform

namespace Arena {

class ResultUIScreen;

class RewardSystem : public Vantor::GameSystemWithScreen<ResultUIScreen> {
public:
    // Used on a win; its object stays inactive until then.
    Platform::Ref<Platform::VirtualCamera> FinishCamera;
    // One flying money icon (a UI object with a RectTransform), instanced
    // ten times.
    Platform::Template* DiamondUI = nullptr;
    // The UI canvas: the icons are created under it and start at its centre.
    Platform::Ref<Platform::Transform> Canvas;
    // Where the icons fly to.
    Platform::Ref<Platform::RectTransform> EndPoint;
    // The counting money total.
    Platform::Ref<Platform::Text> RewardMoneyCounterText;
    // Seconds of pause after the last icon has arrived.
    float delayTime = 0.5f;

    // The split of a reward over the ten icons: every icon but the last adds
    // Tenth, the last adds Tenth + Remainder.
    struct Split {
        std::int32_t Tenth = 0;
        std::int32_t Remainder = 0;
    };
    static Split SplitReward(float reward);
    // Nearest whole number, exact halves to the even neighbour.
    static float RoundReward(float reward);

    void OnInit() override;
    // The continue action: starts DelayTransition the first time only.
    void GoToLobbyState();

    // The reward of this match and the money before it (for the animation).
    float FakeMoney() const { return fakeMoney; }
    float NotRewardedMoney() const { return notRewardedMoney; }
    bool IsActive() const { return isActive; }

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    Platform::Routine DelayTransition();

    float fakeMoney = 0.0f;
    float notRewardedMoney = 0.0f;
    bool isActive = false;
};

}  // namespace Arena
