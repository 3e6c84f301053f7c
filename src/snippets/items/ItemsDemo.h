#pragma once
// ItemsDemo: gathering stone and wood with two buttons and crafting a
// pickaxe from them with a third. The inventory is loaded from "items.demo"
// when the demo starts and stored there when it ends (and when the game is
// sent to the background, where a phone may end it unasked).
//
// A stored inventory that cannot be read, or that holds one kind twice, is
// kept aside under "items.demo.damaged" with one error, and the demo starts
// empty.
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "snippets/items/Item.h"
#include "snippets/items/ItemsInventory.h"

namespace Platform {
class Button;
class Image;
class Text;
}  // namespace Platform

namespace Snippets::Items {

// One kind shown on screen: its icon and its count.
struct ItemView {
    ItemConfig* Config = nullptr;
    Platform::Ref<Platform::Image> icon;
    Platform::Ref<Platform::Text> count;

    void VisitFields(Platform::FieldVisitor& v);
};

class ItemsDemo : public Platform::Component {
public:
    static constexpr std::string_view SaveKey = "items.demo";
    static constexpr std::string_view ItemsPath = "ItemsDemo";

    ItemsInventory inventory;
    Platform::Ref<Platform::Button> getStoneButton;
    Platform::Ref<Platform::Button> getWoodButton;
    Platform::Ref<Platform::Button> craftPickaxeButton;
    Item stone;
    Item wood;
    Item pick;
    // The cost of one pickaxe.
    std::vector<Item> requiredToGetPick;
    bool isInited = false;
    std::vector<ItemView> views;

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnStart() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void GetStone();
    void GetWood();
    void CraftPickaxe();

private:
    void LoadInventory();
    void Save() const;
    void ShowViews();
};

}  // namespace Snippets::Items
