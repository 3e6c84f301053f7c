/*
 * Reads the fields of an item kind, derives its Id from its asset path, and loads a folder of
 * kinds. LoadItemConfigs gathers the file names first, sorts them, and only then asks Resources
 * for each asset, so load order follows the names.
 */
#include "snippets/items/ItemConfig.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Snippets::Items {

void ItemConfig::VisitFields(Platform::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("itemTemplate", itemTemplate);
    v.Field("hasMaxValue", hasMaxValue);
    v.Field("maxValue", maxValue);
}

std::string ItemConfig::Id() const {
    const std::string& path = Path();
    // In "ItemsDemo/Stone" the slash is at index 9, so the text from index 10, "Stone", is
    // returned; a path without a slash is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<ItemConfig*> LoadItemConfigs(std::string_view folder) {
    namespace fs = std::filesystem;
    std::vector<ItemConfig*> configs;
    const fs::path dir = Platform::Resources::Root() / fs::path(std::string(folder));
    std::error_code error;
    // The error_code form returns false instead of throwing when the folder cannot be examined.
    if (!fs::is_directory(dir, error)) {
        Platform::Log::Error("items", "[{}] no folder of item kinds (looked for {})", folder,
                             dir.string());
        return configs;
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        // Subfolders are not searched, and the extension must be exactly ".json" in lower case.
        if (entry.is_regular_file(error) && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    }
    // Directory order differs between file systems; the kinds' order must not.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = std::string(folder);
        // "ItemsDemo" and "ItemsDemo/" both lead to "ItemsDemo/Stone"; an empty folder name adds
        // no leading slash.
        if (!path.empty() && path.back() != '/') path += '/';
        // A null result is left out, so callers get no null entries.
        if (ItemConfig* config = Platform::Resources::Load<ItemConfig>(path + name))
            configs.push_back(config);
    }
    return configs;
}

PLATFORM_REGISTER_ASSET(ItemConfig)

}  // namespace Snippets::Items
