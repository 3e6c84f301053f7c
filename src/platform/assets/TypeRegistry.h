#pragma once
// Class names for files: components and assets register themselves under
// their code name, letter for letter, so that `{"type": "UnitBase"}` in a
// file finds the class.
//
//     // in UnitBase.cpp, inside the class's namespace:
//     PLATFORM_REGISTER_COMPONENT(UnitBase)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/scene/Component.h"

namespace Platform {

// Which contact hooks a class overrides: the physics world leaves out the
// pairs of colliders that nobody on either object would hear of.
enum ContactHookBits : std::uint32_t {
    HearsTriggers = 1u << 0,    // OnTriggerEnter or OnTriggerExit
    HearsCollisions = 1u << 1,  // OnCollisionEnter or OnCollisionExit
    HearsAllContacts = HearsTriggers | HearsCollisions,
};

template <class T>
constexpr std::uint32_t ContactHooksOf() {
    std::uint32_t mask = 0;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
        !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
        mask |= HearsTriggers;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)> ||
        !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Component::OnCollisionExit)>)
        mask |= HearsCollisions;
    return mask;
}

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::uint32_t hookMask = 0;
    std::uint32_t contactHooks = HearsAllContacts;
    int executionOrder = 0;
    std::type_index type = typeid(void);
};

struct AssetType {
    std::string name;
    std::unique_ptr<Asset> (*create)() = nullptr;
    std::type_index type = typeid(void);
};

class TypeRegistry {
public:
    static void AddComponent(ComponentType type);
    static void AddAsset(AssetType type);
    static const ComponentType* FindComponent(std::string_view name);
    static const ComponentType* FindComponent(std::type_index type);
    static const AssetType* FindAsset(std::string_view name);
    static const AssetType* FindAsset(std::type_index type);
    // The contact hooks the component's class overrides (ContactHookBits);
    // a class that is not registered may hear anything.
    static std::uint32_t ContactHooksOf(const Component& component);

    template <class T>
    static bool RegisterComponent(const char* name) {
        AddComponent({name, [] { return std::unique_ptr<Component>(new T()); }, HookMaskOf<T>(),
                      Platform::ContactHooksOf<T>(), ExecutionOrderOf<T>(), typeid(T)});
        return true;
    }
    template <class T>
    static bool RegisterAsset(const char* name) {
        AddAsset({name, [] { return std::unique_ptr<Asset>(new T()); }, typeid(T)});
        return true;
    }
};

}  // namespace Platform

#define PLATFORM_REGISTER_COMPONENT(T)                      \
    namespace {                                             \
    [[maybe_unused]] const bool registered_##T =            \
        ::Platform::TypeRegistry::RegisterComponent<T>(#T); \
    }
#define PLATFORM_REGISTER_ASSET(T)                                                               \
    namespace {                                                                                  \
    [[maybe_unused]] const bool registered_##T = ::Platform::TypeRegistry::RegisterAsset<T>(#T); \
    }
