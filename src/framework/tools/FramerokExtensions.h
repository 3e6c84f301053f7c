#pragma once
// FramerokExtensions: small helpers for components and enumerations.
#include <glm/glm.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/scene/Scene.h"
#include "platform/services/Random.h"

namespace Vantor::Extensions {

class FramerokExtensions {
public:
    FramerokExtensions() = delete;

    // A uniformly random float in [minmax.x, minmax.y], both ends included.
    static float FromMinMax(glm::vec2 minmax) {
        return Platform::Random::Range(minmax.x, minmax.y);
    }

    // `field` when it is set, otherwise the first component of class T in
    // `scene` (nullptr when there is none).
    template <class T>
    static T* FindOrUse(T* field, const Platform::Scene& scene) {
        return field ? field : scene.FindFirst<T>();
    }

    // The name of an enumeration value, from the names the enumeration
    // offers (Platform::NameOf: GameStateID, PersonStates, TextAlignment, ...);
    // a value without a name gives its number.
    template <class T>
    requires std::is_enum_v<T>
    static std::string GetName(T value) { return Platform::NameOf(value); }
    template <class T>
    requires std::is_enum_v<T>
    static std::vector<std::string> GetNames(const std::vector<T>& values) {
        std::vector<std::string> names;
        names.reserve(values.size());
        for (T value : values) names.push_back(GetName(value));
        return names;
    }
};

}  // namespace Vantor::Extensions
