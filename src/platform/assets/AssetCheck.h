#pragma once
// Loads every asset, template and scene under the assets folder and lists
// every problem found (empty when all is well). Used by `arena check-assets`.
#include <string>
#include <vector>

namespace Platform {

struct AssetCheckResult {
    int filesChecked = 0;
    std::vector<std::string> problems;
};

AssetCheckResult CheckAllAssets();

}  // namespace Platform
