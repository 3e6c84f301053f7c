#pragma once
// ItemConfig: one kind of countable item (stone, wood, a pickaxe), an asset
// under assets/ ({"type": "ItemConfig", ...}). Kinds are told apart by Id,
// the asset's own name: "ItemsDemo/Stone" has the Id "Stone".
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "snippets/Sprite.h"

namespace Platform {
class Template;
}

namespace Snippets::Items {

class ItemConfig : public Platform::Asset {
public:
    void VisitFields(Platform::FieldVisitor& v) override;

    const Sprite& Icon() const { return icon; }
    // What shows the item in the world; may be none.
    Platform::Template* ItemTemplate() const { return itemTemplate; }
    bool HasMaxValue() const { return hasMaxValue; }
    // The highest count; used only when HasMaxValue.
    float MaxValue() const { return maxValue; }
    // The asset's own name (the last part of its path); "" for a kind built
    // in code.
    std::string Id() const;

private:
    Sprite icon;
    Platform::Template* itemTemplate = nullptr;
    bool hasMaxValue = false;
    float maxValue = 0.0f;
};

// Every ItemConfig in the assets folder `folder` ("ItemsDemo"), in file-name
// order. A missing folder gives none and one error; a file that is not an
// item kind is reported by the loader and skipped.
std::vector<ItemConfig*> LoadItemConfigs(std::string_view folder);

}  // namespace Snippets::Items
