/*
 * Loads the GLSL sources a shader asset names and finds shaders by name for the materials that use
 * them. Loading fills both source texts or throws, and only a complete load marks the shader
 * valid. Find and Problem put the shader folder before the name and ask Resources: one returns the
 * shader or nullptr, the other the reason as text. ShaderMaterial remembers the result of Find
 * until its shader name changes.
 */
#include "platform/render/Shader.h"

#include <fmt/format.h>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TypeRegistry.h"

namespace Platform {
namespace {

// The text of a source file under assets/, or a message saying why not.
std::optional<std::string> ReadSource(std::string_view path, std::string& text) {
    // The path is checked before it is joined to the root and the disk is touched.
    if (std::optional<std::string> bad = Resources::CheckPath(path)) return bad;
    std::filesystem::path full = Resources::Root() / std::filesystem::path(std::string(path));
    if (std::optional<std::string> error = ReadTextFile(full, InputLimits::MaxAssetFileBytes, text))
        return fmt::format("{} {}", full.string(), *error);
    return std::nullopt;
}

}  // namespace

void Shader::OnLoaded() {
    valid = false;
    // The tuples carry pointers, so each text is read straight into its member. The first failure
    // throws and leaves valid false.
    for (auto [field, path, text] : {std::tuple{"vertex", &vertex, &vertexSource},
                                     std::tuple{"fragment", &fragment, &fragmentSource}}) {
        if (std::optional<std::string> problem = ReadSource(*path, *text))
            throw AssetError(
                {fmt::format("assets: [{}.json] {}: the source \"{}\" cannot be read: {}", Path(),
                             field, *path, *problem)});
    }
    valid = true;
}

// A path outside the shader folder is returned whole.
std::string_view Shader::Name() const {
    std::string_view path = Path();
    if (path.starts_with(Folder)) path.remove_prefix(Folder.size());
    return path;
}

const Shader* Shader::Find(std::string_view name) {
    const Shader* shader = Resources::Load<Shader>(fmt::format("{}{}", Folder, name));
    return shader && shader->Valid() ? shader : nullptr;
}

std::string Shader::Problem(std::string_view name) {
    if (name.empty()) return "no shader named";
    try {
        Asset& asset = Resources::RequireAsset(fmt::format("{}{}", Folder, name));
        // An asset of another type may sit under this path.
        auto* shader = dynamic_cast<Shader*>(&asset);
        if (!shader) return fmt::format("\"{}\" is not a shader", name);
        if (!shader->Valid()) return fmt::format("shader \"{}\": a source cannot be read", name);
    } catch (const AssetError& error) {
        return fmt::format("no shader \"{}\" ({})", name,
                           error.Problems().empty() ? "" : error.Problems().front());
    }
    return {};
}

const Shader* ShaderMaterial::Resolve() const {
    // A failed lookup is remembered too, so a missing shader is not searched for on every draw.
    if (!looked || resolvedName != shader) {
        looked = true;
        resolvedName = shader;
        resolved = shader.empty() ? nullptr : Shader::Find(shader);
    }
    return resolved;
}

// With duplicate names the first wins. The pointer goes into the vector and is lost when that
// reallocates.
const ShaderFloat* ShaderMaterial::FindFloat(std::string_view name) const {
    for (const ShaderFloat& f : floats)
        if (f.name == name) return &f;
    return nullptr;
}

const ShaderVector* ShaderMaterial::FindVector(std::string_view name) const {
    for (const ShaderVector& f : vectors)
        if (f.name == name) return &f;
    return nullptr;
}

PLATFORM_REGISTER_ASSET(Shader)

}  // namespace Platform
