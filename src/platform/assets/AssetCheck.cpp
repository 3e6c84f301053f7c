/*
 * Walks the assets folder and loads or checks each .json file in path order, gathering the
 * problems of all of them into one list. A top-level "type" key marks a file for loading as an
 * asset; the others go through the template check.
 */
#include "platform/assets/AssetCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/assets/Resources.h"
#include "platform/assets/TemplateBuilder.h"

namespace Platform {

AssetCheckResult CheckAllAssets() {
    namespace fs = std::filesystem;
    AssetCheckResult result;
    const fs::path& root = Resources::Root();
    if (!fs::is_directory(root)) {
        result.problems.push_back("assets: the assets folder " + root.string() + " does not exist");
        return result;
    }
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            std::string relative = fs::relative(entry.path(), root).generic_string();
            // Drops the five characters of ".json": "Config/GameConfig.json" becomes
            // "Config/GameConfig".
            paths.push_back(relative.substr(0, relative.size() - 5));
        }
    // Directory iteration has no fixed order; sorting makes the report repeatable.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        ++result.filesChecked;
        try {
            nlohmann::json document = Resources::ReadJson(path);
            if (document.is_object() && document.contains("type")) {
                Resources::RequireAsset(path);
            } else {
                for (auto& p : TemplateBuilder::Check(path)) result.problems.push_back(p);
            }
        } catch (const AssetError& error) {
            // Caught per file, so one that fails to load does not stop the rest.
            for (const auto& p : error.Problems()) result.problems.push_back(p);
        }
    }
    // A problem of a shared asset shows once, not once per user.
    std::vector<std::string> unique;
    for (auto& p : result.problems)
        if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
    result.problems = std::move(unique);
    return result;
}

}  // namespace Platform
