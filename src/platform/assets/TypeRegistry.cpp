/*
 * Keeps the process-wide tables that turn a name from a file into a component or asset class, and
 * a C++ type back into its name. Registration fills two maps per kind: name to full record, and
 * type index to name. A lookup by type goes through both, first to the name and then to the
 * record.
 */
#include "platform/assets/TypeRegistry.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <map>

namespace Platform {
namespace {

struct Registry {
    std::map<std::string, ComponentType, std::less<>> components;
    std::map<std::type_index, std::string> componentNames;
    std::map<std::string, AssetType, std::less<>> assets;
    std::map<std::type_index, std::string> assetNames;
};

// Built on the first call, so registrations that run as static initialisers in other source files
// find the maps ready whatever order those files start in.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void TypeRegistry::AddComponent(ComponentType type) {
    Registry& r = TheRegistry();
    assert(!r.components.count(type.name) && "two component classes registered under one name");
    // The name is copied here before the next statement moves the record into its map.
    r.componentNames[type.type] = type.name;
    r.components.emplace(type.name, std::move(type));
}

void TypeRegistry::AddAsset(AssetType type) {
    Registry& r = TheRegistry();
    assert(!r.assets.count(type.name) && "two asset classes registered under one name");
    r.assetNames[type.type] = type.name;
    r.assets.emplace(type.name, std::move(type));
}

// The pointer stays valid while more types register, because map nodes do not move and nothing
// here removes one.
const ComponentType* TypeRegistry::FindComponent(std::string_view name) {
    auto& m = TheRegistry().components;
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::FindComponent(std::type_index type) {
    auto& names = TheRegistry().componentNames;
    auto it = names.find(type);
    return it == names.end() ? nullptr : FindComponent(it->second);
}

// typeid of the reference yields the object's own derived class, not Component.
std::uint32_t TypeRegistry::ContactHooksOf(const Component& component) {
    const ComponentType* type = FindComponent(std::type_index(typeid(component)));
    return type ? type->contactHooks : HearsAllContacts;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) {
    auto& m = TheRegistry().assets;
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

const AssetType* TypeRegistry::FindAsset(std::type_index type) {
    auto& names = TheRegistry().assetNames;
    auto it = names.find(type);
    return it == names.end() ? nullptr : FindAsset(it->second);
}

std::string TypeNameOf(const Object& object) {
    return TypeNameOf(typeid(object));
}

// A registered name wins; otherwise the compiler's name is demangled, or used raw if that fails.
std::string TypeNameOf(const std::type_info& info) {
    std::type_index type = info;
    if (const auto* c = TypeRegistry::FindComponent(type)) return c->name;
    if (const auto* a = TypeRegistry::FindAsset(type)) return a->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // "Arena::UnitBase" reads better as "UnitBase".
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace Platform
