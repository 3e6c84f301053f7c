/*
 * Runs the guidance as one coroutine: OnStart launches Guide, which waits for the level and the
 * stick in turn, looks up its targets, then calls PointTheWay once per frame until team 0 has two
 * members and Complete takes over. The button that Complete shows leads to GoToNextLevel, which
 * restarts the game. PointTheWay, TeamSize and Complete use gameData without a test of their own,
 * so they rely on Guide having checked it in the same frame.
 */
#include "flow/Tutorial.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "balls/BallSpawner.h"
#include "balls/BallSpawnerSystem.h"
#include "characters/UnitBase.h"
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Preferences.h"
#include "platform/services/SignalHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(Tutorial)

void Tutorial::VisitFields(Platform::FieldVisitor& v) {
    v.Field("Level", Level);
    v.Field("Arrow", Arrow);
    v.Field("TutorialInputStep", TutorialInputStep);
    v.Field("TutorialScreen", TutorialScreen);
    v.Field("CompletedText", CompletedText);
    v.Field("NextLevelButton", NextLevelButton);
}

namespace {

// A joystick direction shorter than this (squared) counts as untouched.
constexpr float MovedSquared = 1e-5f * 1e-5f;

void SetShown(const Platform::Ref<Platform::Transform>& object, bool shown) {
    if (object) object->GetSceneObject().SetActive(shown);
}

}  // namespace

void Tutorial::OnStart() {
    StartRoutine(Guide());
}

Platform::Routine Tutorial::Guide() {
    co_await Platform::WaitForSeconds(0.1f);
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    if (!bootstrap) co_return;
    playerData = bootstrap->PlayerData();
    // A completed tutorial ends here, before anything is shown, so the hint and the overlay stay
    // as the scene has them.
    if (!playerData || playerData->TutorialCompleted) co_return;
    gameData = bootstrap->GameData();
    if (!gameData) co_return;

    std::function<bool()> levelPlaced = [this] { return gameData && gameData->Level; };
    co_await Platform::WaitUntil(levelPlaced);

    SetShown(TutorialInputStep, true);
    SetShown(TutorialScreen, true);
    // Without a joystick the condition holds at once, so the guidance goes on instead of waiting
    // for input that cannot come. Lengths are compared squared, which needs no square root: a
    // direction of (0.01, 0) gives 1e-4, far above the limit of 1e-10.
    std::function<bool()> moved = [this] {
        Platform::Joystick* joystick = gameData ? gameData->Joystick.Get() : nullptr;
        if (!joystick) return true;
        const glm::vec2 d = joystick->Direction();
        return glm::dot(d, d) >= MovedSquared;
    };
    co_await Platform::WaitUntil(moved);
    co_await Platform::WaitForSeconds(1.0f);
    SetShown(TutorialInputStep, false);

    // The lookups wait until the level is placed, because the spawner is part of it. The enemy is
    // picked once, as the first member of team 1, and the arrow keeps to that character for the
    // whole lesson.
    spawner = GetScene().FindFirst<BallSpawner>();
    spawnerSystem = bootstrap->TryGetSystem<BallSpawnerSystem>();
    if (auto team = gameData->UnitsInTeam.find(1);
        team != gameData->UnitsInTeam.end() && !team->second.empty())
        enemy = team->second.front();
    if (!spawner || !spawnerSystem || !enemy) {
        // Content errors: the guidance cannot go on without all three.
        std::string missing;
        if (!spawner) missing += " a ball spawner in the level;";
        if (!spawnerSystem) missing += " a BallSpawnerSystem in the scene;";
        if (!enemy) missing += " a character of team 1;";
        // Each fragment ends in a semicolon and the message brings its own, so the last one is
        // dropped. With just the enemy missing the text reads "needs a character of team 1; the
        // guidance stops here".
        missing.pop_back();
        Platform::Log::Error("tutorial", "[{}] the tutorial needs{}; the guidance stops here",
                             Level ? Level->File() : std::string("no level"), missing);
        co_return;
    }

    while (true) {
        co_await Platform::WaitForEndOfFrame();
        // Tested again after each wait, since the match data may go away while the routine is
        // suspended. The team size comes next, so the arrow is not moved any more in the frame
        // that ends the lesson.
        if (!gameData) co_return;
        if (TeamSize(0) >= 2) break;
        PointTheWay();
    }
    Complete();
}

void Tutorial::PointTheWay() {
    UnitBase* me = gameData->Player.Get();
    if (!me || !Arrow) return;
    if (!me->BallInHand) {
        if (!spawner) return;
        Arrow->SetPosition(spawner->GetTransform().Position() + glm::vec3(0.0f, ArrowHeight, 0.0f));
        // No waiting for the spawner's cool-down: the lesson goes on at once.
        if (!spawner->BallSlot && spawnerSystem) spawnerSystem->ForceCreatingBall(*spawner);
    } else if (enemy) {
        Arrow->SetPosition(enemy->GetTransform().Position() + glm::vec3(0.0f, ArrowHeight, 0.0f));
    }
}

void Tutorial::Complete() {
    gameData->PlayerWin = true;
    // Must be set before SaveGame below, so that the listeners of SaveEvent already see the
    // tutorial as completed.
    playerData->TutorialCompleted = true;
    SetShown(Arrow, false);
    // The first loop level follows straight away, without the lobby.
    Platform::Preferences::SetString("SkipLobbySave", "true");
    if (auto* bootstrap = Vantor::Bootstrap::Instance()) bootstrap->SaveGame();
    SetShown(CompletedText, true);
    SetShown(NextLevelButton, true);
    if (NextLevelButton)
        if (auto* button = NextLevelButton->GetSceneObject().GetComponent<Platform::Button>())
            button->ClickEvent.Subscribe(this, &Tutorial::GoToNextLevel);
    spawner.Reset();
    spawnerSystem.Reset();
    enemy.Reset();
}

// Uses find rather than the index operator, so asking about a team nobody has joined gives 0 and
// adds no empty list to the map.
std::size_t Tutorial::TeamSize(std::int32_t team) const {
    auto members = gameData->UnitsInTeam.find(team);
    return members == gameData->UnitsInTeam.end() ? 0 : members->second.size();
}

void Tutorial::GoToNextLevel() {
    // The scene is replaced at the end of the frame, so the button can be clicked again before
    // that; the flag lets the first click through and ignores the rest.
    if (leaving) return;
    leaving = true;
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    if (!bootstrap) return;
    // As after a result: the next scene's systems subscribe afresh.
    Platform::SignalHub::ForgetAll();
    // This save comes before the OnGameEnd hooks. GameRestart runs those hooks and then saves
    // again, so what they change is written as well.
    bootstrap->SaveGame();
    bootstrap->GameRestart(0);
}

}  // namespace Arena
