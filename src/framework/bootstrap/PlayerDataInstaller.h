#pragma once
// PlayerDataInstaller (Order 2): loads the player's progress from the
// preference key "saveKey" (a fresh PlayerData when there is none, or when
// the stored record is damaged: that text is kept aside, see
// SaveExtension), queues it for injection and writes it back on every
// SaveEvent of the bootstrap.
#include <memory>
#include <string_view>

#include "data/PlayerData.h"
#include "framework/bootstrap/IInstaller.h"

namespace Vantor {

class PlayerDataInstaller : public Installer {
public:
    static constexpr std::string_view SaveKey = "saveKey";

    std::int32_t Order() const override { return 2; }
    void Process() override;

    // The stored progress, or a new default one (not written until the next save).
    static std::unique_ptr<Arena::PlayerData> Load();
    // Writes `data` under "saveKey".
    void Save();
    static void Save(const Arena::PlayerData& data);
    std::unique_ptr<Arena::PlayerData> HandlePlayerData() { return Load(); }

    // The progress of this scene (none before Process).
    Arena::PlayerData* Data() const { return data.get(); }

private:
    std::unique_ptr<Arena::PlayerData> data;
};

}  // namespace Vantor
