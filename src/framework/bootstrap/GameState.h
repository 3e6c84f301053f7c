#pragma once
// GameState: a named group of game systems, and the dispatch of their hooks.
//
// Each hook has its own list holding, in discovery order, exactly the
// systems whose class implements it, so a frame calls only systems that do
// something. The five lists of the non-frame hooks are filled at
// construction; the four per-frame lists (OnUpdate, OnLateUpdate,
// OnFixedUpdate, OnCustomTick) are filled from the scene's deferred-work
// queue, so a state built at start-up receives no per-frame calls in the
// frame the scene starts, although its OnGameStart, OnInit and OnStateEnter
// may already have run.
//
// Joined states: StatesIncludingSubstates lists the states whose systems run
// while this one is current (beginning states, this state, end states).
// OnInit and the per-frame hooks reach the systems of all of them, one
// level deep; OnStateEnter and OnStateExit only this state's own systems.
#include <memory>
#include <vector>

#include "framework/bootstrap/GameStateID.h"
#include "framework/bootstrap/GameSystemRef.h"
#include "platform/core/Object.h"

namespace Platform {
class Scene;
}

namespace Vantor {

class GameState {
public:
    struct Data {
        std::vector<GameSystemRef> GameStartingSystems;
        std::vector<GameSystemRef> StateEnteringSystems;
        std::vector<GameSystemRef> InitingSystems;
        std::vector<GameSystemRef> UpdatingSystems;
        std::vector<GameSystemRef> LateUpdatingSystems;
        std::vector<GameSystemRef> FixedUpdatingSystems;
        std::vector<GameSystemRef> TickingSystems;
        std::vector<GameSystemRef> StateExitingSystems;
        std::vector<GameSystemRef> GameEndingSystems;
    };

    // `scene` runs the deferred half of building the hook lists.
    GameState(GameStateID id, std::vector<GameSystemRef> systems, Platform::Scene& scene);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    ~GameState() { lifetime->alive = false; }

    GameStateID ID() const { return id; }
    const std::vector<GameSystemRef>& Systems() const { return systems; }
    const std::vector<GameState*>& StatesIncludingSubstates() const {
        return statesIncludingSubstates;
    }
    const Data& GetData() const { return data; }

    // StatesIncludingSubstates becomes: `beginning`, its current contents,
    // then `end`.
    void JoinStates(const std::vector<GameState*>& beginning, const std::vector<GameState*>& end);

    // Once-only hooks: each system of each state of StatesIncludingSubstates
    // gets the hook at most once per scene (the lists are emptied as they run).
    void GameStart();
    void Init();
    void GameEnd();

    // Act only when `stateId` is this state's ID: entering runs Init() first.
    void EnterState(GameStateID stateId);
    void ExitState(GameStateID stateId);

    // Per frame, after every frame, every physics step.
    void Update();
    void LateUpdate();
    void FixedUpdate();

private:
    void FillFrameLists();

    GameStateID id;
    std::vector<GameSystemRef> systems;
    std::vector<GameState*> statesIncludingSubstates;
    Data data;
    // Lets the deferred half tell that the state is gone: the same life
    // token a Ref watches.
    std::shared_ptr<Platform::LifeToken> lifetime = std::make_shared<Platform::LifeToken>();
};

}  // namespace Vantor
