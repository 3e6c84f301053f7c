#pragma once
// GameSystem: the base of all game logic that runs by game state. A system
// is a scene component beneath a GameStateComponent; it overrides only the
// hooks it needs, and only those are ever called for it (the framework
// finds out at compile time, see VANTOR_REGISTER_SYSTEM below).
//
// The shared objects reach it by injection before the game starts (see
// InjectionsInstaller): `player` (the progress), `config` (the tuning
// values) and `game` (this match's data). Every system holds the same
// instances, so a change made through one is seen by all.
//
//     class CountdownSystem : public GameSystemWithScreen<PrepareToBattleUIScreen> {
//     public:
//         void OnStateEnter() override;
//     };
//     // in CountdownSystem.cpp, inside the class's namespace:
//     VANTOR_REGISTER_SYSTEM(CountdownSystem)
//
// One lifecycle per system: its per-frame work goes in OnUpdate,
// OnLateUpdate and OnFixedUpdate, which run only while a state that holds
// it is current. A registered system that overrides the component hooks
// Update, LateUpdate or FixedUpdate (which run in every state) fails to
// compile, unless the class says it means it:
//
//     static constexpr bool UsesComponentFrameHooks = true;
//
// A scene object carries at most one game system; a second one is a
// start-up error (a state would only ever call the first).
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/IGameSystem.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Vantor {

class GameSystem : public Platform::Component, public IGameSystem {
public:
    void OnGameStart() override {}
    void OnStateEnter() override {}
    void OnInit() override {}
    void OnUpdate() override {}
    void OnLateUpdate() override {}
    void OnFixedUpdate() override {}
    void OnCustomTick() override {}
    void OnStateExit() override {}
    void OnGameEnd() override {}

    // Lists the injected references; a subclass with fields of its own calls
    // this first.
    void VisitFields(Platform::FieldVisitor& v) override;
    // The references the framework bases declare (player, config, game and,
    // with a screen, screen). The injection visits them on their own as
    // well, so a subclass whose VisitFields forgets the base call still
    // receives them.
    virtual void VisitFrameworkFields(Platform::FieldVisitor& v);

    // Whether the once-per-scene hook `hook` (HookOnGameStart, HookOnInit,
    // HookOnGameEnd) has been delivered; marks it delivered. A system
    // beneath two state components sits in both states' lists and must
    // still hear each of these once.
    bool TakeOnceHook(std::uint32_t hook) {
        if (deliveredOnceHooks & hook) return false;
        deliveredOnceHooks |= hook;
        return true;
    }

protected:
    Platform::Ref<Arena::PlayerData> player;
    Arena::GameConfig* config = nullptr;
    Platform::Ref<Arena::GameData> game;

private:
    std::uint32_t deliveredOnceHooks = 0;
};

// The nine hooks, one bit each.
enum GameSystemHook : std::uint32_t {
    HookOnGameStart = 1u << 0,
    HookOnStateEnter = 1u << 1,
    HookOnInit = 1u << 2,
    HookOnUpdate = 1u << 3,
    HookOnLateUpdate = 1u << 4,
    HookOnFixedUpdate = 1u << 5,
    HookOnCustomTick = 1u << 6,
    HookOnStateExit = 1u << 7,
    HookOnGameEnd = 1u << 8,
    AllGameSystemHooks = (1u << 9) - 1,
};

// The hooks whose most derived implementation in T is not GameSystem's
// empty one: &T::OnInit names GameSystem::OnInit unless T, or a base between
// the two, declares its own. A class implementing IGameSystem without
// GameSystem provides all nine.
template <class T>
constexpr std::uint32_t GameSystemHookMaskOf() {
    static_assert(std::is_base_of_v<IGameSystem, T>, "T must implement IGameSystem");
    if constexpr (!std::is_base_of_v<GameSystem, T>) {
        return AllGameSystemHooks;
    } else {
        std::uint32_t mask = 0;
        if (!std::is_same_v<decltype(&T::OnGameStart), decltype(&GameSystem::OnGameStart)>)
            mask |= HookOnGameStart;
        if (!std::is_same_v<decltype(&T::OnStateEnter), decltype(&GameSystem::OnStateEnter)>)
            mask |= HookOnStateEnter;
        if (!std::is_same_v<decltype(&T::OnInit), decltype(&GameSystem::OnInit)>)
            mask |= HookOnInit;
        if (!std::is_same_v<decltype(&T::OnUpdate), decltype(&GameSystem::OnUpdate)>)
            mask |= HookOnUpdate;
        if (!std::is_same_v<decltype(&T::OnLateUpdate), decltype(&GameSystem::OnLateUpdate)>)
            mask |= HookOnLateUpdate;
        if (!std::is_same_v<decltype(&T::OnFixedUpdate), decltype(&GameSystem::OnFixedUpdate)>)
            mask |= HookOnFixedUpdate;
        if (!std::is_same_v<decltype(&T::OnCustomTick), decltype(&GameSystem::OnCustomTick)>)
            mask |= HookOnCustomTick;
        if (!std::is_same_v<decltype(&T::OnStateExit), decltype(&GameSystem::OnStateExit)>)
            mask |= HookOnStateExit;
        if (!std::is_same_v<decltype(&T::OnGameEnd), decltype(&GameSystem::OnGameEnd)>)
            mask |= HookOnGameEnd;
        return mask;
    }
}

// Whether T declares that it overrides the component frame hooks on purpose.
template <class T>
constexpr bool UsesComponentFrameHooksOf() {
    if constexpr (requires { T::UsesComponentFrameHooks; }) {
        return T::UsesComponentFrameHooks;
    } else {
        return false;
    }
}

// Fails to compile when a system class overrides a component frame hook
// without saying it means it.
template <class T>
constexpr bool CheckSystemFrameHooks() {
    if constexpr (std::is_base_of_v<Platform::Component, T> && !UsesComponentFrameHooksOf<T>()) {
        constexpr std::uint32_t mask = Platform::HookMaskOf<T>();
        static_assert(!(mask & Platform::HookUpdate),
                      "a game system overrides Update(), the component hook that runs in every "
                      "game state: override OnUpdate() (runs while its state is current), or "
                      "declare `static constexpr bool UsesComponentFrameHooks = true;` in the "
                      "class if it must run in every state");
        static_assert(!(mask & Platform::HookLateUpdate),
                      "a game system overrides LateUpdate(), the component hook that runs in "
                      "every game state: override OnLateUpdate() (runs while its state is "
                      "current), or declare `static constexpr bool UsesComponentFrameHooks = "
                      "true;` in the class if it must run in every state");
        static_assert(!(mask & Platform::HookFixedUpdate),
                      "a game system overrides FixedUpdate(), the component hook that runs in "
                      "every game state: override OnFixedUpdate() (runs while its state is "
                      "current), or declare `static constexpr bool UsesComponentFrameHooks = "
                      "true;` in the class if it must run in every state");
    }
    return true;
}

// The hook masks of the registered system classes.
class GameSystemHooks {
public:
    GameSystemHooks() = delete;

    template <class T>
    static bool Register() {
        static_assert(CheckSystemFrameHooks<T>());
        Add(typeid(T), GameSystemHookMaskOf<T>());
        return true;
    }
    static void Add(std::type_index type, std::uint32_t mask);

    // The hooks the class of `system` implements. A class that was never
    // registered logs one error naming it and is treated as implementing
    // all nine (its empty defaults are then called, which is harmless but
    // wasteful).
    static std::uint32_t Of(const IGameSystem& system);
};

}  // namespace Vantor

// Registers a game system class for scene files and records which hooks it
// implements. Use in the class's .cpp, inside its namespace. Refuses, at
// compile time, a class that overrides Update, LateUpdate or FixedUpdate
// without declaring UsesComponentFrameHooks (see the top of this file).
#define VANTOR_REGISTER_SYSTEM(T)                                                           \
    PLATFORM_REGISTER_COMPONENT(T)                                                          \
    namespace {                                                                             \
    [[maybe_unused]] const bool systemHooks_##T = ::Vantor::GameSystemHooks::Register<T>(); \
    }
