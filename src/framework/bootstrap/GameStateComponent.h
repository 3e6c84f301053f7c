#pragma once
// GameStateComponent: declares one game state in the scene. Every game
// system found on the objects beneath it (itself included) belongs to the
// state; a nested GameStateComponent does not stop the search, so systems
// beneath it belong to both states. Objects switched off are skipped with
// everything beneath them.
//
// With useAdditionalStates set, the states listed in
// additionalStatesInTheBegining / additionalStatesInTheEnd are joined into
// this one: their systems run before / after its own every frame.
#include <memory>
#include <string>
#include <vector>

#include "framework/bootstrap/GameState.h"
#include "framework/bootstrap/GameStateID.h"
#include "platform/scene/Component.h"

namespace Platform {
class SceneObject;
}

namespace Vantor {

class GameStateComponent : public Platform::Component {
public:
    GameStateID ID() const { return id; }
    bool UseAdditionalStates() const { return useAdditionalStates; }
    const std::vector<GameStateID>& AdditionalStatesInTheBegining() const {
        return additionalStatesInTheBegining;
    }
    const std::vector<GameStateID>& AdditionalStatesInTheEnd() const {
        return additionalStatesInTheEnd;
    }
    // The class names of the systems found, for inspection.
    const std::vector<std::string>& SystemNames() const { return systemNames; }

    // Builds and keeps a new state from the systems found now.
    std::shared_ptr<GameState> CreateState();
    // The kept state, built on first use.
    std::shared_ptr<GameState> GetState();
    // The discovery walk: `node` before its children, children in order, a
    // switched-off node skipped with its subtree; the first game system of
    // each visited node is appended.
    static void GetSystemsRecursively(std::vector<GameSystemRef>& list,
                                      Platform::SceneObject& node);

    // For scenes built in code.
    void Set(GameStateID stateId, std::vector<GameStateID> beginning = {},
             std::vector<GameStateID> end = {});

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    GameStateID id = GameStateID::Loading;
    bool useAdditionalStates = false;
    std::vector<GameStateID> additionalStatesInTheBegining;
    std::vector<GameStateID> additionalStatesInTheEnd;
    std::vector<std::string> systemNames;
    std::shared_ptr<GameState> state;
};

}  // namespace Vantor
