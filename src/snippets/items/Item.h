#pragma once
// Item: a counter of one kind of item. Items of the same kind (equal Ids)
// add, subtract and compare; arithmetic across kinds logs an error and
// changes nothing. The count is stored with the kind's Id so that a loaded
// item finds its kind again.
//
// Copies carry the kind, Id and count but no listeners: listeners belong to
// the one item they subscribed to.
#include <string>
#include <string_view>

#include "platform/services/Event.h"

namespace Platform {
class FieldVisitor;
class RecordVisitor;
}  // namespace Platform

namespace Snippets::Items {

class ItemConfig;

class Item {
public:
    static constexpr std::string_view RecordName = "Snippets.Items.Item, arena_game";

    Item() = default;
    explicit Item(ItemConfig* config);
    Item(ItemConfig* config, float count);
    Item(const Item& other);
    Item& operator=(const Item& other);

    ItemConfig* Config() const { return config; }
    // Sets the kind and takes its Id.
    void SetConfig(ItemConfig* config);
    // The kind's Id; the stored one while the item has no kind.
    const std::string& Id() const;
    float Count() const { return count; }

    // Adds `amount`; a kind with a maximum keeps the count within
    // [0, maximum]. Notifies OnValueChanged.
    void Add(float amount);
    void Add(const Item& other);
    // Refuses (error, no change) an amount above the count; otherwise takes
    // it away, never below 0, and notifies.
    void Subtract(float amount);
    void Subtract(const Item& other);
    // Whether `amount` (or the other item's count, of the same kind) is held.
    bool CompareCount(float amount) const;
    bool CompareCount(const Item& other) const;

    // The new count after every change.
    Platform::Event<float> OnValueChanged;

    // In files: {"Config": {"asset": "ItemsDemo/Stone"}, "count": 3}.
    void VisitFields(Platform::FieldVisitor& v);
    // Stored: the Id and the count.
    void VisitRecord(Platform::RecordVisitor& v);

private:
    bool SameKind(const Item& other) const;

    ItemConfig* config = nullptr;
    mutable std::string id;
    float count = 0.0f;
};

}  // namespace Snippets::Items
