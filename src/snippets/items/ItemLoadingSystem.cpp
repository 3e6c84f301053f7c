/*
 * Logs how many kinds LoadItemConfigs returned; files it skipped are not counted, and a missing
 * folder gives 0.
 */
#include "snippets/items/ItemLoadingSystem.h"

#include "platform/core/Log.h"
#include "snippets/items/ItemConfig.h"

namespace Snippets::Items {

void ItemLoadingSystem::OnInit() {
    const std::size_t count = LoadItemConfigs(loadingPath).size();
    Platform::Log::Info("items", "[{}] {} item kind(s) loaded", loadingPath, count);
}

VANTOR_REGISTER_SYSTEM(ItemLoadingSystem)

}  // namespace Snippets::Items
