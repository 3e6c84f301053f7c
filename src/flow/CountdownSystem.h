#pragma once
// CountdownSystem: the countdown before the battle (PrepareToBattle): 3, 2,
// 1, "Battle!", StepSeconds each, then Game with GameData.StartToBattle set
// (computer characters act only from then on).
#include "flow/PrepareToBattleUIScreen.h"
#include "framework/bootstrap/GameSystemWithScreen.h"

namespace Arena {

class CountdownSystem : public Vantor::GameSystemWithScreen<PrepareToBattleUIScreen> {
public:
    // Seconds each of 3, 2, 1 and "Battle!" stays on screen.
    static constexpr float StepSeconds = 0.6f;
    static constexpr float FirstNumber = 3.0f;

    void OnStateEnter() override;

private:
    Platform::Routine Preparation();
    void Show(const std::string& text);
};

}  // namespace Arena
