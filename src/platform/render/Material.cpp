/*
 * Stores a material's colours and floats by name and loads or saves the known ones through a
 * FieldVisitor. Each setter call and each copy raises the revision, even when the value stays the
 * same.
 */
#include "platform/render/Material.h"

#include <cmath>
#include <limits>

namespace Platform {

Color Material::GetColor(std::string_view name, Color fallback) const {
    auto it = colors.find(name);
    return it == colors.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view name, const Color& value) {
    auto it = colors.find(name);
    // A std::string key is built only for a new name; the lookup itself works on the view.
    if (it == colors.end())
        colors.emplace(std::string(name), value);
    else
        it->second = value;
    ++revision;
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    auto it = floats.find(name);
    if (it == floats.end())
        floats.emplace(std::string(name), value);
    else
        it->second = value;
    ++revision;
}

void Material::CopyFrom(const Material& other) {
    colors = other.colors;
    floats = other.floats;
    // Counts on from this material's own revision instead of taking the other's: 7 becomes 8 even
    // when copying from one at 2.
    ++revision;
}

void Material::VisitFields(FieldVisitor& v) {
    // A reader only writes the fields a file has, so a NaN placeholder tells
    // an authored value from an absent one; a writer sees the current value.
    constexpr float Absent = std::numeric_limits<float>::quiet_NaN();
    for (std::string_view name : KnownColorProperties) {
        Color value = GetColor(name, Color(Absent));
        v.Field(name, value);
        // The placeholder fills every channel, so testing red is enough.
        if (!std::isnan(value.r)) SetColor(name, value);
    }
    for (std::string_view name : KnownFloatProperties) {
        float value = GetFloat(name, Absent);
        v.Field(name, value);
        if (!std::isnan(value)) SetFloat(name, value);
    }
}

}  // namespace Platform
