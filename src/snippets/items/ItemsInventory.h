#pragma once
// ItemsInventory: one counter per kind of item, stored as a list of items
// (each its kind's Id and its count).
//
// Init attaches the loaded kinds to the stored items and adds a zero item
// for every kind not stored yet; a stored item whose kind is gone stays in
// the list (its count is kept) without a kind. Lookups of a kind the
// inventory does not hold, or before Init, log an error and do nothing.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "snippets/items/Item.h"

namespace Platform {
class RecordVisitor;
}

namespace Snippets::Items {

// Two stored items claim one Id: the stored list cannot be told apart.
class DuplicateItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ItemsInventory {
public:
    static constexpr std::string_view RecordName = "Snippets.Items.ItemsInventory, arena_game";

    // Throws DuplicateItemError, changing nothing, when two stored items
    // have the same Id.
    void Init(const std::vector<ItemConfig*>& itemConfigs);
    bool IsInitialized() const { return initialized; }

    // The item of kind `id`, or nullptr (with an error logged).
    Item* operator[](std::string_view id);

    void Add(const Item& item);
    void Add(const std::vector<Item>& items);
    void Subtract(const Item& item);
    void Subtract(const std::vector<Item>& items);
    bool IsEnough(const Item& item);
    // False at the first item that is not enough.
    bool IsEnough(const std::vector<Item>& items);
    // Checks every item; `missingItems` becomes the ones that are not enough.
    bool IsEnough(const std::vector<Item>& items, std::vector<Item>& missingItems);

    // The stored content, in stored order.
    const std::vector<Item>& ItemsToSave() const { return itemsToSave; }

    void VisitRecord(Platform::RecordVisitor& v);

private:
    std::vector<Item> itemsToSave;
    std::map<std::string, std::size_t, std::less<>> items;  // Id -> index in itemsToSave
    bool initialized = false;
};

}  // namespace Snippets::Items
