/*
 * Keeps a count tied to a kind and tells listeners when arithmetic changes it. The overloads that
 * take another item first pass through SameKind and then reuse the plain amount versions, so
 * limits and notification live in one place. Id refreshes the stored text from the kind, and both
 * comparison and saving rely on that.
 */
#include "snippets/items/Item.h"

#include <algorithm>

#include "platform/assets/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/BinaryRecord.h"
#include "snippets/items/ItemConfig.h"

namespace Snippets::Items {

Item::Item(ItemConfig* config) {
    SetConfig(config);
}

Item::Item(ItemConfig* config, float count) : count(count) {
    SetConfig(config);
}

// OnValueChanged is left out of the list on purpose, so the copy starts with no listeners.
Item::Item(const Item& other) : config(other.config), id(other.id), count(other.count) {}

// The assigned item keeps its own listeners, and they are not told of the new count.
Item& Item::operator=(const Item& other) {
    config = other.config;
    id = other.id;
    count = other.count;
    return *this;
}

void Item::SetConfig(ItemConfig* newConfig) {
    config = newConfig;
    // Clearing the kind with null keeps the last Id, so the item can still be matched and stored.
    if (config) id = config->Id();
}

const std::string& Item::Id() const {
    // A kind set from a file comes without its Id, and a renamed asset
    // changes it: the kind's own Id wins.
    if (config) {
        std::string current = config->Id();
        if (id != current) id = std::move(current);
    }
    return id;
}

bool Item::SameKind(const Item& other) const {
    // Compared by Id text, not by config pointer, so an item loaded without its kind still
    // matches.
    if (Id() == other.Id()) return true;
    Platform::Log::Error("items",
                         "You are trying to make math operation between two items with different "
                         "type.<color=orange>{}</color> and <color=orange>{}</color>",
                         Id(), other.Id());
    return false;
}

void Item::Add(float amount) {
    count += amount;
    // With a maximum of 10, 8 plus 5 becomes 13 and is cut to 10; listeners then receive 10.
    // Without a maximum neither bound applies.
    if (config && config->HasMaxValue()) count = std::clamp(count, 0.0f, config->MaxValue());
    OnValueChanged.Raise(count);
}

void Item::Add(const Item& other) {
    if (SameKind(other)) Add(other.count);
}

void Item::Subtract(float amount) {
    // An amount equal to the count passes: 3 from 3 leaves 0.
    if (amount > count) {
        Platform::Log::Error("items",
                             "You are trying to Subtract count that is bigger than count of this "
                             "item. Consider using CompareCount() method before any Subtract "
                             "operations. This ussue adressed to the item with id: "
                             "<color=orange>{}</color>",
                             Id());
        return;
    }
    count = std::max(0.0f, count - amount);
    OnValueChanged.Raise(count);
}

void Item::Subtract(const Item& other) {
    if (SameKind(other)) Subtract(other.count);
}

bool Item::CompareCount(float amount) const {
    return amount <= count;
}

// A different kind gives false and also logs SameKind's error.
bool Item::CompareCount(const Item& other) const {
    return SameKind(other) && other.count <= count;
}

void Item::VisitFields(Platform::FieldVisitor& v) {
    v.Field("Config", config);
    v.Field("id", id);
    v.Field("count", count);
}

void Item::VisitRecord(Platform::RecordVisitor& v) {
    Id();  // bring a kind's Id into the stored text
    v.Field("id", id);
    v.Field("count", count);
}

}  // namespace Snippets::Items
