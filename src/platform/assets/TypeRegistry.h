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

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::uint32_t hookMask = 0;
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

    template <class T>
    static bool RegisterComponent(const char* name) {
        AddComponent({name, [] { return std::unique_ptr<Component>(new T()); }, HookMaskOf<T>(),
                      ExecutionOrderOf<T>(), typeid(T)});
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
