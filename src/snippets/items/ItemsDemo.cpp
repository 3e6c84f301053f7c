/*
 * Runs a small crafting screen on one inventory: two buttons add stone and wood, a third trades
 * the cost for a pickaxe. OnStart loads the inventory, then connects the buttons and the count
 * labels. After that the labels follow each item's change event, while the craft button's state is
 * polled in Update. The inventory is saved on pause and on destruction.
 */
#include "snippets/items/ItemsDemo.h"

#include <fmt/format.h>

#include <cmath>

#include "framework/tools/SaveExtension.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "snippets/items/ItemConfig.h"

namespace Snippets::Items {

using Vantor::Extensions::SaveExtension;

void ItemView::VisitFields(Platform::FieldVisitor& v) {
    v.Field("Config", Config);
    v.Field("icon", icon);
    v.Field("count", count);
}

void ItemsDemo::VisitFields(Platform::FieldVisitor& v) {
    v.Field("getStoneButton", getStoneButton);
    v.Field("getWoodButton", getWoodButton);
    v.Field("craftPickaxeButton", craftPickaxeButton);
    v.Field("stone", stone);
    v.Field("wood", wood);
    v.Field("pick", pick);
    v.Field("requiredToGetPick", requiredToGetPick);
    v.Field("views", views);
}

void ItemsDemo::OnStart() {
    LoadInventory();
    if (getStoneButton) getStoneButton->ClickEvent.Subscribe(this, &ItemsDemo::GetStone);
    if (getWoodButton) getWoodButton->ClickEvent.Subscribe(this, &ItemsDemo::GetWood);
    if (craftPickaxeButton)
        craftPickaxeButton->ClickEvent.Subscribe(this, &ItemsDemo::CraftPickaxe);
    // Must follow LoadInventory, because the views look up their items in the inventory and
    // subscribe to them.
    ShowViews();
    // Set last: Update and Save do nothing until the inventory has been loaded.
    isInited = true;
}

void ItemsDemo::LoadInventory() {
    const std::vector<ItemConfig*> configs = LoadItemConfigs(ItemsPath);
    inventory = SaveExtension::Load(SaveKey, ItemsInventory{});
    try {
        // Matches the saved items with the kinds found on disk; duplicates are reported by an
        // exception.
        inventory.Init(configs);
    } catch (const DuplicateItemError& error) {
        SaveExtension::KeepAside(SaveKey, error.what());
        // Starts again from an empty inventory, so nothing of the rejected save or of the
        // interrupted Init remains. This second Init is outside the try, so a duplicate error from
        // it would leave OnStart.
        inventory = ItemsInventory{};
        inventory.Init(configs);
    }
}

void ItemsDemo::ShowViews() {
    for (ItemView& view : views) {
        if (!view.Config) continue;
        if (view.icon) view.Config->Icon().ApplyTo(view.icon.Get(), nullptr);
        Item* item = inventory[view.Config->Id()];
        // A view without a matching item or a label still gets its icon, which was applied above.
        if (!item || !view.count) continue;
        // The label handle is captured by value, because the handler outlives this loop; it is
        // tested again on every call.
        auto show = [label = view.count](float value) {
            // The general format drops trailing zeros: 3.0 shows as "3" and 2.5 as "2.5".
            if (label) label->text = fmt::format("{:g}", value);
        };
        // Called once by hand, since the event fires only on later changes and the label would
        // otherwise keep its old text.
        show(item->Count());
        item->OnValueChanged.Subscribe(show);
    }
}

void ItemsDemo::Update() {
    if (!isInited || !craftPickaxeButton) return;
    craftPickaxeButton->interactable = inventory.IsEnough(requiredToGetPick);
}

void ItemsDemo::GetStone() {
    inventory.Add(stone);
}

void ItemsDemo::GetWood() {
    inventory.Add(wood);
}

void ItemsDemo::CraftPickaxe() {
    // The button is usable only when the cost is held, but a click may come
    // from code too: never take part of the cost.
    if (!inventory.IsEnough(requiredToGetPick)) return;
    // Both steps run in the same call, so Update does not see the cost paid without the pickaxe
    // added.
    inventory.Subtract(requiredToGetPick);
    inventory.Add(pick);
}

void ItemsDemo::Save() const {
    // Without this check, an object destroyed before OnStart would write its empty inventory over
    // the stored one.
    if (isInited) SaveExtension::Save(inventory, SaveKey);
}

void ItemsDemo::OnApplicationPause(bool paused) {
    if (paused) Save();
}

void ItemsDemo::OnDestroy() {
    Save();
    if (getStoneButton) getStoneButton->ClickEvent.Unsubscribe(this, &ItemsDemo::GetStone);
    if (getWoodButton) getWoodButton->ClickEvent.Unsubscribe(this, &ItemsDemo::GetWood);
    if (craftPickaxeButton)
        craftPickaxeButton->ClickEvent.Unsubscribe(this, &ItemsDemo::CraftPickaxe);
}

PLATFORM_REGISTER_COMPONENT(ItemsDemo)

}  // namespace Snippets::Items
