#pragma once
// IGameSystem: the nine framework hooks of a game system. The game state a
// system belongs to calls them (see GameState); which of them a class
// implements is decided at compile time (GameSystemHooks in GameSystem.h).
namespace Vantor {

class IGameSystem {
public:
    virtual ~IGameSystem() = default;
    // Once per scene, during start-up, after injection, before any OnInit.
    virtual void OnGameStart() = 0;
    // Every time the system's own state is entered (after OnInit).
    virtual void OnStateEnter() = 0;
    // Once per scene, on the first entry of a state whose systems include it.
    virtual void OnInit() = 0;
    // Every frame / after every frame / every physics step while a state
    // whose systems include it is current.
    virtual void OnUpdate() = 0;
    virtual void OnLateUpdate() = 0;
    virtual void OnFixedUpdate() = 0;
    // Listed like the others; nothing in the framework calls it.
    virtual void OnCustomTick() = 0;
    // Every time the system's own state is left.
    virtual void OnStateExit() = 0;
    // Once per scene, when the scene is restarted through Bootstrap::GameRestart.
    virtual void OnGameEnd() = 0;
};

}  // namespace Vantor
