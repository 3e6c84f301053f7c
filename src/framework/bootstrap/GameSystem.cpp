/*
 * Keeps the hook mask of each registered system class in one map and looks it up by a system's
 * concrete type.
 */
#include "framework/bootstrap/GameSystem.h"

#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {
namespace {

// Classes register during static initialisation, whose order across .cpp files is not fixed, so
// the map is built on first use.
std::map<std::type_index, std::uint32_t>& Masks() {
    static std::map<std::type_index, std::uint32_t> masks;
    return masks;
}

}  // namespace

void GameSystem::VisitFields(Platform::FieldVisitor& v) {
    VisitFrameworkFields(v);
}

void GameSystem::VisitFrameworkFields(Platform::FieldVisitor& v) {
    v.Field("player", player);
    v.Field("config", config);
    v.Field("game", game);
}

void GameSystemHooks::Add(std::type_index type, std::uint32_t mask) {
    Masks()[type] = mask;
}

std::uint32_t GameSystemHooks::Of(const IGameSystem& system) {
    // The exact class counts: an unregistered subclass is not found under its registered base.
    std::type_index type = typeid(system);
    auto it = Masks().find(type);
    if (it != Masks().end()) return it->second;
    static std::set<std::type_index> reported;
    if (reported.insert(type).second) {
        std::string name = Platform::TypeNameOf(typeid(system));
        Platform::Log::Error(
            "framework",
            "game system class <color=orange>{}</color> is not registered; add "
            "VANTOR_REGISTER_SYSTEM({}) to its .cpp so that only its own hooks are called",
            name, name);
    }
    return AllGameSystemHooks;
}

}  // namespace Vantor
