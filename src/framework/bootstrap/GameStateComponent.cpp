/*
 * Walks the scene from the component's own object downward, collects the game systems and builds a
 * GameState from them. CreateState makes a new state each time it is called, while GetState reuses
 * the kept one. Systems added to the scene later are not in a state already built.
 */
#include "framework/bootstrap/GameStateComponent.h"

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {

std::shared_ptr<GameState> GameStateComponent::CreateState() {
    std::vector<GameSystemRef> systems;
    GetSystemsRecursively(systems, GetSceneObject());
    systemNames.clear();
    // The names are taken before the list is moved into the state; typeid of the dereferenced
    // pointer gives the concrete class.
    for (const GameSystemRef& system : systems)
        systemNames.push_back(Platform::TypeNameOf(typeid(*system.Get())));
    state = std::make_shared<GameState>(id, std::move(systems), GetScene());
    return state;
}

std::shared_ptr<GameState> GameStateComponent::GetState() {
    if (!state) CreateState();
    return state;
}

void GameStateComponent::GetSystemsRecursively(std::vector<GameSystemRef>& list,
                                               Platform::SceneObject& node) {
    if (!node.ActiveSelf()) return;
    for (const auto& component : node.Components()) {
        if (auto* system = dynamic_cast<IGameSystem*>(component.get())) {
            // A component that is no longer alive does not end the search, so a live system after
            // it on the same object is still found.
            if (component->IsAlive()) {
                list.emplace_back(system);
                break;
            }
        }
    }
    for (const auto& child : node.Children()) GetSystemsRecursively(list, *child);
}

void GameStateComponent::Set(GameStateID stateId, std::vector<GameStateID> beginning,
                             std::vector<GameStateID> end) {
    id = stateId;
    // Two empty lists switch joining off again.
    useAdditionalStates = !beginning.empty() || !end.empty();
    additionalStatesInTheBegining = std::move(beginning);
    additionalStatesInTheEnd = std::move(end);
}

void GameStateComponent::VisitFields(Platform::FieldVisitor& v) {
    v.Field("id", id);
    v.Field("useAdditionalStates", useAdditionalStates);
    v.Field("additionalStatesInTheBegining", additionalStatesInTheBegining);
    v.Field("additionalStatesInTheEnd", additionalStatesInTheEnd);
}

PLATFORM_REGISTER_COMPONENT(GameStateComponent)

}  // namespace Vantor
