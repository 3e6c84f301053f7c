#pragma once
// Shaders of our own (GLSL 3.30) kept as assets, and the materials render
// passes draw with.
//
// A shader is found by its name, which is its path under assets/Shaders:
// "Hidden/KawaseBlur" is assets/Shaders/Hidden/KawaseBlur.json,
//
//     {"type": "Shader", "vertex": "Shaders/Hidden/FullScreen.vert",
//      "fragment": "Shaders/Hidden/KawaseBlur.frag", "blend": "Off"}
//
// naming its two source files (paths under assets/) and how its output is
// written. A full-screen shader reads its source image as "_MainTex" and
// the texture coordinate `vUv`; a shader drawn over meshes or particles
// gets `aPosition` (location 0), "uModel" and "uViewProjection".
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/core/EnumNames.h"

namespace Platform {

enum class ShaderBlend { Off, Alpha, Premultiplied };
inline std::span<const EnumName> EnumNames(ShaderBlend) {
    static constexpr EnumName names[] = {{0, "Off"}, {1, "Alpha"}, {2, "Premultiplied"}};
    return names;
}

class Shader : public Asset {
public:
    static constexpr std::string_view Folder = "Shaders/";

    std::string vertex;    // path of the vertex source under assets/
    std::string fragment;  // path of the fragment source under assets/
    ShaderBlend blend = ShaderBlend::Off;
    bool colorWrite = true;
    bool depthWrite = false;
    // Off: every fragment is written (full-screen copies).
    bool depthTest = false;

    void VisitFields(FieldVisitor& v) override {
        v.Field("vertex", vertex);
        v.Field("fragment", fragment);
        v.Field("blend", blend);
        v.Field("colorWrite", colorWrite);
        v.Field("depthWrite", depthWrite);
        v.Field("depthTest", depthTest);
    }
    // Reads both sources; a missing one fails the load (AssetError naming
    // the file), so Find logs it once and what it would draw is skipped.
    void OnLoaded() override;

    // "Hidden/KawaseBlur"
    std::string_view Name() const;
    const std::string& VertexSource() const { return vertexSource; }
    const std::string& FragmentSource() const { return fragmentSource; }
    bool Valid() const { return valid; }

    // The shader of that name, or nullptr (and one logged error naming the
    // file) when there is none.
    static const Shader* Find(std::string_view name);
    // Why a shader of that name cannot be used, or an empty string.
    static std::string Problem(std::string_view name);

private:
    std::string vertexSource, fragmentSource;
    bool valid = false;
};

struct ShaderFloat {
    std::string name;
    float value = 0.0f;
    void VisitFields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("value", value);
    }
};

struct ShaderVector {
    std::string name;
    glm::vec4 value{0.0f};
    void VisitFields(FieldVisitor& v) {
        v.Field("name", name);
        v.Field("value", value);
    }
};

// A material of a render pass: a shader by name and the values it reads.
//
//     "BlitMaterial": {"shader": "Effects/MetaballComposite",
//                      "floats": [{"name": "_Cutoff", "value": 0.45}]}
struct ShaderMaterial {
    std::string shader;
    std::vector<ShaderFloat> floats;
    std::vector<ShaderVector> vectors;

    ShaderMaterial() = default;
    explicit ShaderMaterial(std::string shaderName) : shader(std::move(shaderName)) {}

    void VisitFields(FieldVisitor& v) {
        v.Field("shader", shader);
        v.Field("floats", floats);
        v.Field("vectors", vectors);
    }
    // The shader asset, looked up when first asked for (and again after
    // `shader` changes); nullptr when there is none.
    const Shader* Resolve() const;
    const ShaderFloat* FindFloat(std::string_view name) const;
    const ShaderVector* FindVector(std::string_view name) const;

private:
    mutable std::string resolvedName;
    mutable const Shader* resolved = nullptr;
    mutable bool looked = false;
};

}  // namespace Platform
