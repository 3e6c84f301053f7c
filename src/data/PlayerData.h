#pragma once
// PlayerData: the player's persistent progress, stored as one record under
// the preference key "saveKey" (see Vantor::PlayerDataInstaller). Every
// system holds the same instance, so a save writes all changes made since
// the last one.
//
// The field list below is also the stored layout: the named entries of the
// record, in this order. Add new fields at the end.
#include <cstdint>
#include <string_view>

#include "platform/core/Object.h"

namespace Platform {
class FieldVisitor;
class RecordVisitor;
}  // namespace Platform

namespace Arena {

class PlayerData : public Platform::Object {
public:
    // Position in the level loop; the level played is number LevelIndex + 1.
    std::int32_t LevelIndex = 0;
    // Won matches, never reset.
    std::int32_t FakeLevelIndex = 0;
    // The player's money (whole numbers). Change it through AddMoney so the
    // money counters hear about it.
    float Money = 0.0f;
    bool FirstLaunchInGameForSDK = false;
    bool TutorialCompleted = false;
    // Haptic feedback on or off.
    bool Vibratto = true;
    bool LastGameIsWin = false;
    bool FirstLevelsCicle = false;

    // Reading gives Money. Writing sets Money to the value (the new total,
    // not an amount to add) and then dispatches MoneyChangeSignal with it,
    // even when the value did not change.
    float AddMoney() const { return Money; }
    void AddMoney(float value);

    // The class name in the stored record's type entry; records saved under
    // another name are not progress records.
    static constexpr std::string_view RecordName = "Arena.PlayerData, arena_data";

    // One field list for the inspector, the progress tool and the stored record.
    template <class Visitor>
    void ListFields(Visitor& v) {
        v.Field("LevelIndex", LevelIndex);
        v.Field("FakeLevelIndex", FakeLevelIndex);
        v.Field("Money", Money);
        v.Field("FirstLaunchInGameForSDK", FirstLaunchInGameForSDK);
        v.Field("TutorialCompleted", TutorialCompleted);
        v.Field("Vibratto", Vibratto);
        v.Field("LastGameIsWin", LastGameIsWin);
        v.Field("FirstLevelsCicle", FirstLevelsCicle);
    }
    void VisitFields(Platform::FieldVisitor& v);
    void VisitRecord(Platform::RecordVisitor& v);
};

}  // namespace Arena
