#pragma once
// A material instance: named colour and float properties read by the
// renderer's shading ("_MainColor", "_Saturation", ...).
//
// Every renderer owns its own instance, built from the values authored in
// its file, so recolouring one character or one ball never changes another.
// In files a material is an object of known property names:
//
//     "material": {"_MainColor": [1, 0.2, 0.2, 1], "_Saturation": 1.0}
//
// The names a file may use are KnownColorProperties and KnownFloatProperties
// (a misspelt name is reported like any unknown field). Code may set any
// name at run time; the shading reads the known ones.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/assets/FieldVisitor.h"
#include "platform/core/Object.h"

namespace Platform {

class Material final : public Object {
public:
    // Base colour of the surface (RGBA, 0..1).
    static constexpr std::string_view MainColor = "_MainColor";
    // Multiplies the base colour.
    static constexpr std::string_view Tint = "_Tint";
    // Colour of the upward-facing side (blended by how much a face points up).
    static constexpr std::string_view TopColor = "_TopColor";
    // Colour of the bright rim of liquid-looking surfaces.
    static constexpr std::string_view FoamColor = "_FoamColor";
    // 1 keeps the colour, 0 is grey, 1.2 is a little more vivid.
    static constexpr std::string_view Saturation = "_Saturation";

    static constexpr std::array<std::string_view, 4> KnownColorProperties{MainColor, Tint, TopColor,
                                                                          FoamColor};
    static constexpr std::array<std::string_view, 1> KnownFloatProperties{Saturation};

    Material() = default;

    bool HasColor(std::string_view name) const { return colors.find(name) != colors.end(); }
    // The colour, or `fallback` when the material has no such property.
    Color GetColor(std::string_view name, Color fallback = Color(1.0f)) const;
    void SetColor(std::string_view name, const Color& value);

    bool HasFloat(std::string_view name) const { return floats.find(name) != floats.end(); }
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetFloat(std::string_view name, float value);

    // Replaces every property with those of `other` (a fresh instance made
    // from another's values).
    void CopyFrom(const Material& other);
    // Bumped on every change, so a backend can tell a material changed.
    unsigned Revision() const { return revision; }

    const std::map<std::string, Color, std::less<>>& Colors() const { return colors; }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats; }

    // The known property names; a property absent from the file stays
    // absent (HasColor false), so the shading can tell "not authored" from
    // "authored as white".
    void VisitFields(FieldVisitor& v);

private:
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    unsigned revision = 0;
};

}  // namespace Platform
