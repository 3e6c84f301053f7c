#pragma once
// InjectionsInstaller (Order 100): when the bootstrap raises
// GamePreStartEvent (after every installer ran, before any OnGameStart), it
// fills the object fields of every registered game system from the
// injection list: the bootstrap's ItemsToInject (screens, configuration,
// GameData, PlayerData), then additionalInjections. A field receives the
// last object of the list whose class is the field's type or derives from
// it; fields no object fits keep what the scene gave them.
//
// The fields are the ones each class lists in VisitFields, so a system's
// own object fields take part as well as player, config, game and screen.
#include <vector>

#include "framework/bootstrap/IInstaller.h"
#include "platform/assets/Asset.h"
#include "platform/core/Ref.h"

namespace Vantor {

class GameSystem;

class InjectionsInstaller : public Installer {
public:
    std::int32_t Order() const override { return 100; }
    void Process() override;

    // Collects the systems and the injection list and injects.
    void Inject();
    // Injects `injections` into `systems`; nothing happens when either is empty.
    static void Inject(const std::vector<GameSystem*>& systems,
                       const std::vector<Platform::Object*>& injections);

    std::vector<Platform::Asset*>& AdditionalInjections() { return additionalInjections; }

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    static void Process(const std::vector<GameSystem*>& systems,
                        const std::vector<Platform::Object*>& injections);

    std::vector<Platform::Asset*> additionalInjections;
};

}  // namespace Vantor
