/*
 * Replaces and announces the money total, and feeds both visitor kinds from one shared field list.
 */
#include "data/PlayerData.h"

#include "data/MoneyChangeSignal.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/services/BinaryRecord.h"
#include "platform/services/SignalHub.h"

namespace Arena {

void PlayerData::AddMoney(float value) {
    // Stored before the dispatch, so a listener that reads the money back gets the new total.
    Money = value;
    Platform::SignalHub::Get<MoneyChangeSignal>()->Dispatch(value);
}

void PlayerData::VisitFields(Platform::FieldVisitor& v) {
    ListFields(v);
}

void PlayerData::VisitRecord(Platform::RecordVisitor& v) {
    ListFields(v);
}

}  // namespace Arena
