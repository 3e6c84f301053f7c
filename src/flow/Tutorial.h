#pragma once
// Tutorial: the guided first match, present in the game scene at every
// start. Its Level is the tutorial level the level loading places while the
// tutorial is not completed; the other fields are the scene objects the
// tutorial shows and moves.
//
// While the tutorial is not completed its routine, started with the
// component, guides the player: the movement hint until the stick moves (and
// a second more), then an arrow above a ball spawner while the player's hand
// is empty (a ball appears there at once whenever the spawner is empty) and
// above the enemy while it holds a ball. Once the player's team 0 holds two
// characters the tutorial is done: the win and the completion are stored,
// the next lobby is told to skip itself, and the completion text and the
// next-level button show; the button restarts into the first loop level.
#include <cstddef>
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Platform {
class Template;
}

namespace Arena {

class GameData;
class PlayerData;
class BallSpawner;
class BallSpawnerSystem;
class UnitBase;

class Tutorial : public Platform::Component {
public:
    // The tutorial level's template (its root carries a Level).
    Platform::Template* Level = nullptr;
    // The pointer moved above the current target.
    Platform::Ref<Platform::Transform> Arrow;
    // The movement hint, shown until the player moves.
    Platform::Ref<Platform::Transform> TutorialInputStep;
    // The overlay, shown from the movement hint on.
    Platform::Ref<Platform::Transform> TutorialScreen;
    Platform::Ref<Platform::Transform> CompletedText;
    Platform::Ref<Platform::Transform> NextLevelButton;
    // The match data and the progress, taken from the bootstrap.
    Platform::Ref<GameData> gameData;
    Platform::Ref<PlayerData> playerData;

    // The arrow floats this high above what it points at, world units.
    static constexpr float ArrowHeight = 4.0f;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;

private:
    Platform::Routine Guide();
    // One frame of guidance: the arrow above the spawner or the enemy.
    void PointTheWay();
    void Complete();
    // The next-level button's action: save and restart into the next match.
    void GoToNextLevel();
    std::size_t TeamSize(std::int32_t team) const;

    Platform::Ref<BallSpawner> spawner;
    Platform::Ref<BallSpawnerSystem> spawnerSystem;
    Platform::Ref<UnitBase> enemy;
    bool leaving = false;
};

}  // namespace Arena
