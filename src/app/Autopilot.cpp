#include "app/Autopilot.h"

#include <cmath>
#include <limits>
#include <vector>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "characters/UnitBase.h"
#include "flow/FinishUIWindow.h"
#include "flow/LobbyUIScreen.h"
#include "flow/Tutorial.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/input/Input.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "player/AimSystem.h"

namespace Arena::App {
namespace {

using Platform::Input;

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

glm::vec2 FlatDirection(const glm::vec3& from, const glm::vec3& to) {
    glm::vec2 d(to.x - from.x, to.z - from.z);
    float length = glm::length(d);
    return length > 1e-4f ? d / length : glm::vec2(0.0f);
}

// A button a person can tap now: shown, enabled, and not covered by another
// widget at its centre.
bool Tappable(Platform::Scene& scene, Platform::Button* button) {
    if (!button || !button->CanReceiveInput()) return false;
    auto* rect = button->GetComponent<Platform::RectTransform>();
    if (!rect) return false;
    auto& ui = scene.GetService<Platform::UISystem>();
    return ui.HitTest(rect->ScreenRect().Center()) == &button->GetSceneObject();
}

Platform::Button* FirstTappableIn(Platform::Scene& scene, Platform::SceneObject* object) {
    if (!object || !object->ActiveInHierarchy()) return nullptr;
    if (auto* button = object->GetComponent<Platform::Button>(); Tappable(scene, button))
        return button;
    for (const auto& child : object->Children())
        if (Platform::Button* found = FirstTappableIn(scene, child.get())) return found;
    return nullptr;
}

bool HandHoldsBall(const UnitBase& me) {
    const Platform::Transform* anchor = me.BallPositionInHeand.Get();
    return anchor && anchor->ChildCount() > 0;
}

}  // namespace

// The buttons that move the game on: Play in the lobby, continue on the
// result windows, next level at the end of the tutorial. Settings, links
// and the like are left alone.
Platform::Button* Autopilot::ProceedButton(Platform::Scene& scene) {
    scene.FindAll(lobbies);
    for (auto* lobby : lobbies)
        if (Tappable(scene, lobby->PlayButton.Get())) return lobby->PlayButton.Get();
    scene.FindAll(windows);
    for (auto* window : windows)
        if (Tappable(scene, window->ContinueButton.Get())) return window->ContinueButton.Get();
    scene.FindAll(tutorials);
    for (auto* tutorial : tutorials)
        if (Platform::Transform* next = tutorial->NextLevelButton.Get())
            if (Platform::Button* b = FirstTappableIn(scene, &next->GetSceneObject())) return b;
    return nullptr;
}

// The nearest ball of `team` lying free (on a spawner, not in a hand or in
// flight), or none.
BallBase* Autopilot::NearestLyingBall(Platform::Scene& scene, const glm::vec3& from,
                                      std::int32_t team) {
    BallBase* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    scene.FindAll(balls);
    for (BallBase* ball : balls) {
        if (ball->TeamID() != team || ball->CurrentUnit || ball->GetTransform().Parent()) continue;
        float d = FlatDistance(from, ball->GetTransform().Position());
        if (d < bestDistance) bestDistance = d, best = ball;
    }
    return best;
}

BallSpawner* Autopilot::NearestSpawner(Platform::Scene& scene, const glm::vec3& from,
                                       std::int32_t team) {
    BallSpawner* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    scene.FindAll(spawners);
    for (BallSpawner* spawner : spawners) {
        if (spawner->TeamID() != team) continue;
        float d = FlatDistance(from, spawner->GetTransform().Position());
        if (d < bestDistance) bestDistance = d, best = spawner;
    }
    return best;
}

// The nearest character of another team that stands (a fallen one cannot
// be hit), or none.
UnitBase* Autopilot::NearestEnemy(Platform::Scene& scene, const UnitBase& me) {
    UnitBase* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    scene.FindAll(units);
    for (UnitBase* unit : units) {
        if (unit->TeamID() == me.TeamID() || unit->Fallen) continue;
        float d = FlatDistance(me.GetTransform().Position(), unit->GetTransform().Position());
        if (d < bestDistance) bestDistance = d, best = unit;
    }
    return best;
}

Autopilot::Autopilot() {
    balls.reserve(ReservedFound);
    spawners.reserve(ReservedFound);
    units.reserve(ReservedFound);
    path.corners.reserve(ReservedCorners);
}

void Autopilot::Step(Platform::Scene& current) {
    // A reloaded scene starts with nothing held. The new scene may live at
    // the old one's address, but its clock starts again.
    double now = current.GetTime().time;
    if (scene != &current || now < lastStepAt) {
        Reset();
        scene = &current;
    }
    lastStepAt = now;
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    if (!bootstrap || !bootstrap->Started()) return LiftFinger();

    TapButtons(current, now);
    if (Input::PointerPressed()) return;  // tapping this frame

    // The game screen shows the stick only while the battle runs.
    Arena::GameData* game = bootstrap->GameData();
    Platform::Joystick* joystick = game ? game->Joystick.Get() : nullptr;
    UnitBase* me = game ? game->Player.Get() : nullptr;
    if (!joystick || !joystick->IsActiveAndEnabled() || !me) return LiftFinger();
    Play(current, *joystick, *me, now);
}

void Autopilot::TapButtons(Platform::Scene& current, double now) {
    Platform::Button* button = ProceedButton(current);
    if (button != seenButton.Get()) {
        seenButton = button;
        buttonSeenAt = now;
    }
    if (!button || now - buttonSeenAt < ReactionTime) return;
    LiftFinger();
    // A tap shorter than a frame: down and up over the button.
    glm::vec2 at = button->GetComponent<Platform::RectTransform>()->ScreenRect().Center();
    Input::PointerDown(at);
    Input::PointerUp(at);
    ++counts.buttonTaps;
    seenButton.Reset();
    buttonSeenAt = now;
}

void Autopilot::Play(Platform::Scene& current, Platform::Joystick& joystick, UnitBase& me,
                     double now) {
    // The wind-up of a throw: hands off until the ball has gone.
    constexpr double ThrowWait = 0.35;
    if (lastThrowAt >= 0.0 && now - lastThrowAt < ThrowWait) return LiftFinger();

    glm::vec3 position = me.GetTransform().Position();
    glm::vec3 goal = position;
    if (HandHoldsBall(me)) {
        auto* aim = Vantor::Bootstrap::Instance()->TryGetSystem<AimSystem>();
        UnitBase* target = aim ? aim->CurrentTarget() : nullptr;
        // Nobody throws at a character lying on the floor: a ball that
        // touches a fallen character converts nobody.
        if (fingerDown && target && !target->Fallen &&
            FlatDistance(position, target->GetTransform().Position()) <= ThrowRange) {
            LiftFinger();
            lastThrowAt = now;
            ++counts.throws;
            return;
        }
        UnitBase* enemy = NearestEnemy(current, me);
        if (!enemy) return LiftFinger();
        goal = enemy->GetTransform().Position();
    } else if (BallBase* ball = NearestLyingBall(current, position, me.TeamID())) {
        goal = ball->GetTransform().Position();
    } else if (BallSpawner* spawner = NearestSpawner(current, position, me.TeamID())) {
        goal = spawner->GetTransform().Position();
    } else {
        return LiftFinger();
    }
    Steer(joystick, WayTo(current, me, goal, now));
}

glm::vec2 Autopilot::WayTo(Platform::Scene& current, const UnitBase& me, const glm::vec3& goal,
                           double now) {
    glm::vec3 position = me.GetTransform().Position();
    if (now < sidestepUntil) return sidestep;

    glm::vec2 way = FlatDirection(position, goal);
    // Walls are walked around: head for the next corner of the level's path.
    if (current.GetService<Platform::Navigation>().CalculatePath(position, goal, path))
        for (const glm::vec3& corner : path.corners)
            if (FlatDistance(position, corner) > 0.3f) {
                way = FlatDirection(position, corner);
                break;
            }

    // No headway for a while: a wall, a crowd, or a spawner still empty
    // under its feet. Step off to one side, the other side next time.
    if (FlatDistance(position, checkFrom) >= MinHeadway) {
        checkFrom = position;
        checkStartedAt = now;
    } else if (now - checkStartedAt >= StuckTime) {
        float side = (sidestepCount++ % 2 == 0) ? 1.0f : -1.0f;
        float turn = glm::radians(110.0f) * side;
        sidestep = glm::vec2(way.x * std::cos(turn) - way.y * std::sin(turn),
                             way.x * std::sin(turn) + way.y * std::cos(turn));
        if (glm::length(sidestep) < 0.5f) sidestep = glm::vec2(side, 0.0f);
        sidestepUntil = now + SidestepTime;
        checkFrom = position;
        checkStartedAt = now + SidestepTime;
        ++counts.sidesteps;
        return sidestep;
    }
    return way;
}

void Autopilot::Steer(Platform::Joystick& joystick, glm::vec2 direction) {
    Platform::Canvas* canvas = joystick.GetSceneObject().GetComponentInParent<Platform::Canvas>();
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // The stick lets go of a finger when it hides, even for a moment (the
    // camera moving to another character of the team): the knob no longer
    // follows, so the finger goes up and presses again next frame.
    if (fingerDown && !joystick.IsDragging()) return LiftFinger();
    if (!fingerDown) {
        // The thumb goes down in the lower middle of the stick's area.
        auto* rect = joystick.GetComponent<Platform::RectTransform>();
        Platform::UIRect area = rect ? rect->ScreenRect() : Platform::UIRect{};
        pressPoint = {area.Center().x, area.min.y + 0.7f * area.Size().y};
        Input::PointerDown(pressPoint);
        fingerDown = true;
        return;
    }
    // Screen y points down; the stick's forward is up.
    float reach = joystick.handleRange * joystick.baseRadius * scale;
    Input::PointerMove(pressPoint + glm::vec2(direction.x, -direction.y) * reach);
}

void Autopilot::LiftFinger() {
    if (!fingerDown) return;
    Input::PointerUp(Input::PointerPosition());
    fingerDown = false;
}

void Autopilot::Reset() {
    // The input outlives the scene: a finger held at the reload goes up, or
    // the next press would not count as one.
    LiftFinger();
    seenButton.Reset();
    lastThrowAt = -1.0;
    sidestepUntil = -1.0;
    checkStartedAt = 0.0;
    checkFrom = glm::vec3(0.0f);
}

}  // namespace Arena::App
