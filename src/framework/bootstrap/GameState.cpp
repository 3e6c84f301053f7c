/*
 * Sorts a state's systems into one list per hook and calls them as events and frames arrive. The
 * once-only and per-frame calls walk the joined states and use each one's own lists, while entry
 * and exit use this state's lists alone. EnterState runs Init before its entry hooks; on later
 * entries the lists it emptied have nothing left to run.
 */
#include "framework/bootstrap/GameState.h"

#include "framework/bootstrap/GameSystem.h"
#include "platform/scene/Scene.h"

namespace Vantor {
namespace {

// Keeps the order of the input and drops empty references, so the lists start with live systems
// only.
std::vector<GameSystemRef> WithHook(const std::vector<GameSystemRef>& systems, std::uint32_t hook) {
    std::vector<GameSystemRef> found;
    for (const GameSystemRef& system : systems)
        if (system && (GameSystemHooks::Of(*system.Get()) & hook)) found.push_back(system);
    return found;
}

// Runs a once-only hook and forgets the list first, so that a state entered
// again from inside one of the hooks cannot call a system twice.
template <class Hook>
void RunOnce(std::vector<GameSystemRef>& list, std::uint32_t hookBit, Hook hook) {
    std::vector<GameSystemRef> running;
    running.swap(list);
    for (const GameSystemRef& system : running) {
        IGameSystem* s = system.Get();
        if (!s) continue;
        // A system can sit in the lists of two states, so emptying one list is not enough; the
        // flag inside the system stops the second delivery. A class that implements IGameSystem
        // without GameSystem has no such flag and is called from each list that holds it.
        if (auto* gameSystem = dynamic_cast<GameSystem*>(s);
            gameSystem && !gameSystem->TakeOnceHook(hookBit))
            continue;
        hook(*s);
    }
}

template <class Hook>
void RunEach(const std::vector<GameSystemRef>& list, Hook hook) {
    // Indexing, unlike an iterator, stays valid if a hook makes the list reallocate.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (IGameSystem* s = list[i].Get()) hook(*s);
}

}  // namespace

GameState::GameState(GameStateID id, std::vector<GameSystemRef> systems, Platform::Scene& scene)
    : id(id), systems(std::move(systems)), statesIncludingSubstates{this} {
    // The parameter of the same name has been moved from, so the member must be named through
    // this.
    data.GameStartingSystems = WithHook(this->systems, HookOnGameStart);
    data.StateEnteringSystems = WithHook(this->systems, HookOnStateEnter);
    data.InitingSystems = WithHook(this->systems, HookOnInit);
    data.StateExitingSystems = WithHook(this->systems, HookOnStateExit);
    data.GameEndingSystems = WithHook(this->systems, HookOnGameEnd);
    // The job may run after the state is destroyed. It holds its own share of the token, so it can
    // check that before it touches the state.
    scene.Defer([this, alive = lifetime] {
        if (alive->alive) FillFrameLists();
    });
}

void GameState::FillFrameLists() {
    data.UpdatingSystems = WithHook(systems, HookOnUpdate);
    data.LateUpdatingSystems = WithHook(systems, HookOnLateUpdate);
    data.FixedUpdatingSystems = WithHook(systems, HookOnFixedUpdate);
    data.TickingSystems = WithHook(systems, HookOnCustomTick);
}

void GameState::JoinStates(const std::vector<GameState*>& beginning,
                           const std::vector<GameState*>& end) {
    // A state C joined with A before and B after holds A, C, B; a further call with D before gives
    // D, A, C, B.
    std::vector<GameState*> joined = beginning;
    joined.insert(joined.end(), statesIncludingSubstates.begin(), statesIncludingSubstates.end());
    joined.insert(joined.end(), end.begin(), end.end());
    statesIncludingSubstates = std::move(joined);
}

void GameState::GameStart() {
    for (GameState* state : statesIncludingSubstates)
        RunOnce(state->data.GameStartingSystems, HookOnGameStart,
                [](IGameSystem& s) { s.OnGameStart(); });
}

void GameState::Init() {
    for (GameState* state : statesIncludingSubstates)
        RunOnce(state->data.InitingSystems, HookOnInit, [](IGameSystem& s) { s.OnInit(); });
}

void GameState::GameEnd() {
    for (GameState* state : statesIncludingSubstates)
        RunOnce(state->data.GameEndingSystems, HookOnGameEnd,
                [](IGameSystem& s) { s.OnGameEnd(); });
}

void GameState::EnterState(GameStateID stateId) {
    // The processor announces each key to all its subscribers, so a state has to ignore the keys
    // of the others.
    if (stateId != id) return;
    Init();
    RunEach(data.StateEnteringSystems, [](IGameSystem& s) { s.OnStateEnter(); });
}

void GameState::ExitState(GameStateID stateId) {
    if (stateId != id) return;
    RunEach(data.StateExitingSystems, [](IGameSystem& s) { s.OnStateExit(); });
}

void GameState::Update() {
    for (GameState* state : statesIncludingSubstates)
        RunEach(state->data.UpdatingSystems, [](IGameSystem& s) { s.OnUpdate(); });
}

void GameState::LateUpdate() {
    for (GameState* state : statesIncludingSubstates)
        RunEach(state->data.LateUpdatingSystems, [](IGameSystem& s) { s.OnLateUpdate(); });
}

void GameState::FixedUpdate() {
    for (GameState* state : statesIncludingSubstates)
        RunEach(state->data.FixedUpdatingSystems, [](IGameSystem& s) { s.OnFixedUpdate(); });
}

}  // namespace Vantor
