/*
 * Keeps the stored items in a list and finds them through a map from Id to list index. Init builds
 * that map, and until it has run every lookup fails. Adding, subtracting and comparing all go
 * through operator[], so an unknown kind is logged there and then skipped or reported as not
 * enough.
 */
#include "snippets/items/ItemsInventory.h"

#include "platform/core/Log.h"
#include "platform/services/BinaryRecord.h"
#include "snippets/items/ItemConfig.h"

namespace Snippets::Items {

void ItemsInventory::Init(const std::vector<ItemConfig*>& itemConfigs) {
    // Built locally and moved in at the end: a duplicate Id throws before any member has changed.
    std::map<std::string, std::size_t, std::less<>> byId;
    for (std::size_t i = 0; i < itemsToSave.size(); ++i) {
        if (!byId.emplace(itemsToSave[i].Id(), i).second)
            throw DuplicateItemError("two stored items have the id \"" + itemsToSave[i].Id() +
                                     "\"");
    }
    for (ItemConfig* config : itemConfigs) {
        if (!config) continue;
        auto found = byId.find(config->Id());
        if (found != byId.end()) {
            itemsToSave[found->second].SetConfig(config);
        } else {
            // The size before the append is the new item's index, so this line must come first.
            // With wood and stone stored and the kinds stone and pick loaded, stone at 1 gets its
            // kind, pick is added at 2 and wood stays at 0.
            byId.emplace(config->Id(), itemsToSave.size());
            itemsToSave.emplace_back(config);
        }
    }
    items = std::move(byId);
    initialized = true;
}

Item* ItemsInventory::operator[](std::string_view id) {
    if (!initialized) {
        Platform::Log::Error("items", "Inventory was not initialized");
        return nullptr;
    }
    auto found = items.find(id);
    if (found == items.end()) {
        Platform::Log::Error("items", "Item with ID: {} not found. Check your init function", id);
        return nullptr;
    }
    // Points into the vector, so a later Init that appends items can invalidate it.
    return &itemsToSave[found->second];
}

void ItemsInventory::Add(const Item& item) {
    if (Item* held = (*this)[item.Id()]) held->Add(item);
}

void ItemsInventory::Add(const std::vector<Item>& list) {
    for (const Item& item : list) Add(item);
}

void ItemsInventory::Subtract(const Item& item) {
    if (Item* held = (*this)[item.Id()]) held->Subtract(item);
}

void ItemsInventory::Subtract(const std::vector<Item>& list) {
    for (const Item& item : list) Subtract(item);
}

bool ItemsInventory::IsEnough(const Item& item) {
    Item* held = (*this)[item.Id()];
    return held && held->CompareCount(item);
}

bool ItemsInventory::IsEnough(const std::vector<Item>& list) {
    for (const Item& item : list) {
        if (!IsEnough(item)) return false;
    }
    return true;
}

bool ItemsInventory::IsEnough(const std::vector<Item>& list, std::vector<Item>& missingItems) {
    missingItems.clear();
    for (const Item& item : list) {
        if (!IsEnough(item)) missingItems.push_back(item);
    }
    return missingItems.empty();
}

void ItemsInventory::VisitRecord(Platform::RecordVisitor& v) {
    v.Field("itemsToSave", itemsToSave);
}

}  // namespace Snippets::Items
