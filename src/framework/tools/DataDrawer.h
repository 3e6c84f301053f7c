#pragma once
// DataDrawer<T>: holds one live shared record for inspection; its field list
// shows the record's own fields, so the debug inspector displays the live
// values. GameDataDrawer and PlayerDataDrawer are the two the DatasDrawer
// creates.
#include "data/GameData.h"
#include "data/PlayerData.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Vantor::Tools {

template <class T>
class DataDrawer : public Platform::Component {
public:
    void SetData(T* value) { data = Platform::Ref<T>(value); }
    T* Data() const { return data.Get(); }

    void VisitFields(Platform::FieldVisitor& v) override {
        T* live = data.Get();
        if (!live) return;
        Platform::StructSlot slot;
        slot.typeName = "record";
        slot.visit = [live](Platform::FieldVisitor& inner) { live->VisitFields(inner); };
        v.VisitStruct("data", slot);
    }

private:
    Platform::Ref<T> data;
};

class GameDataDrawer : public DataDrawer<Arena::GameData> {};
class PlayerDataDrawer : public DataDrawer<Arena::PlayerData> {};

}  // namespace Vantor::Tools
