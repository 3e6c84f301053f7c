/*
 * Presents the match's numbers and flags to a field visitor, each under its own member name.
 */
#include "data/GameData.h"

#include "platform/assets/FieldVisitor.h"

namespace Arena {

void GameData::VisitFields(Platform::FieldVisitor& v) {
    v.Field("AIAccuracyPercent", AIAccuracyPercent);
    v.Field("RoundTime", RoundTime);
    v.Field("StartToBattle", StartToBattle);
    v.Field("PlayerWin", PlayerWin);
    v.Field("BattleCompleted", BattleCompleted);
    v.Field("EnemyTeamWinner", EnemyTeamWinner);
    v.Field("HardMode", HardMode);
}

}  // namespace Arena
