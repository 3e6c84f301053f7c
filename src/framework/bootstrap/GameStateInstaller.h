#pragma once
// GameStateInstaller (Order 1): builds the game states from the scene's
// GameStateComponents, joins the shared states, and hands the state
// processor and the launch list to the bootstrap.
#include <memory>
#include <vector>

#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/IInstaller.h"

namespace Vantor {

class GameStateInstaller : public Installer {
public:
    std::int32_t Order() const override { return 1; }
    void Process() override;

    // For scenes built in code: the launch list (one state, or several in order).
    void SetLaunchStates(std::vector<GameStateID> states);

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    void InitializeFSM(Bootstrap& bootstrap,
                       const std::vector<class GameStateComponent*>& components,
                       const std::map<GameStateID, std::shared_ptr<GameState>>& built);
    // Entry and exit from the processor, OnGameStart and OnGameEnd from the bootstrap.
    void SubscribeStateToEvents(Bootstrap& bootstrap, GameState& state);
    void HandleSharedStates(const std::vector<class GameStateComponent*>& components);

    bool useArray = false;
    GameStateID firstGameState = GameStateID::Menu;
    std::vector<GameStateID> gameStatesOrder;
    std::shared_ptr<GameStateProcessor> fsm;
};

}  // namespace Vantor
