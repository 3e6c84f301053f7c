/*
 * Loads the progress record at start-up, shares it with the game systems through the bootstrap's
 * injection list, and stores that same object again on each SaveEvent.
 */
#include "framework/bootstrap/PlayerDataInstaller.h"

#include "framework/bootstrap/Bootstrap.h"
#include "framework/tools/SaveExtension.h"
#include "platform/assets/TypeRegistry.h"

namespace Vantor {

using Extensions::SaveExtension;

void PlayerDataInstaller::Process() {
    Bootstrap* bootstrap = Bootstrap::Instance();
    if (!bootstrap) throw StartupError("the PlayerDataInstaller found no Bootstrap");
    // The member must hold the record before the next line queues its raw pointer; the installer
    // stays the owner.
    data = HandlePlayerData();
    bootstrap->ItemsToInject.emplace_back(data.get());
    bootstrap->SaveEvent.Subscribe(
        this, static_cast<void (PlayerDataInstaller::*)()>(&PlayerDataInstaller::Save));
}

std::unique_ptr<Arena::PlayerData> PlayerDataInstaller::Load() {
    auto loaded = std::make_unique<Arena::PlayerData>();
    // Loading fills a default-built record in place.
    SaveExtension::LoadInto(SaveKey, *loaded);
    return loaded;
}

void PlayerDataInstaller::Save() {
    if (data) Save(*data);
}

void PlayerDataInstaller::Save(const Arena::PlayerData& value) {
    SaveExtension::Save(value, SaveKey);
}

PLATFORM_REGISTER_COMPONENT(PlayerDataInstaller)

}  // namespace Vantor
