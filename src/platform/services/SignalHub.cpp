#include "platform/services/SignalHub.h"

#include <unordered_map>
#include <utility>

namespace Platform {
namespace {

using Registry = std::unordered_map<std::type_index, std::shared_ptr<SignalBase>>;

Registry& Instances() {
    static Registry instances;
    return instances;
}

}  // namespace

std::shared_ptr<SignalBase> SignalHub::GetOrCreate(std::type_index type,
                                                   std::shared_ptr<SignalBase> (*create)()) {
    Registry& instances = Instances();
    auto it = instances.find(type);
    if (it == instances.end()) it = instances.emplace(type, create()).first;
    return it->second;
}

void SignalHub::ForgetAll() {
    // Take the registry out first: clearing a listener destroys its closure,
    // which may call back into the hub.
    Registry forgotten = std::exchange(Instances(), Registry{});
    for (auto& [type, signal] : forgotten) signal->RemoveAllListeners();
}

std::size_t SignalHub::InstanceCount() {
    return Instances().size();
}

}  // namespace Platform
