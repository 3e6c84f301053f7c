/*
 * Keeps named shader values in a flat list searched from the front. The setters go through Slot,
 * which finds or claims the entry for a name and stamps its kind, then fill only the field that
 * kind uses. Other fields may hold older values, so a reader must check the kind first.
 */
#include "platform/render/RenderTarget.h"

namespace Platform {

ShaderProperties::Entry& ShaderProperties::Slot(std::string_view name, Entry::Kind kind) {
    for (std::size_t i = 0; i < used; ++i)
        if (entries[i].name == name) {
            entries[i].kind = kind;
            return entries[i];
        }
    // Entries past `used` are left from before a Clear and are taken over with their array
    // capacity. Growing the list may move entries, invalidating pointers from Find.
    if (used == entries.size()) entries.emplace_back();
    Entry& entry = entries[used++];
    entry.name.assign(name);
    entry.kind = kind;
    return entry;
}

void ShaderProperties::SetInt(std::string_view name, std::int32_t value) {
    Slot(name, Entry::Kind::Int).intValue = value;
}

void ShaderProperties::SetFloat(std::string_view name, float value) {
    Slot(name, Entry::Kind::Float).vector = {value, 0.0f, 0.0f, 0.0f};
}

void ShaderProperties::SetVector(std::string_view name, const glm::vec4& value) {
    Slot(name, Entry::Kind::Vector).vector = value;
}

void ShaderProperties::SetFloatArray(std::string_view name, std::span<const float> values) {
    Slot(name, Entry::Kind::FloatArray).floats.assign(values.begin(), values.end());
}

void ShaderProperties::SetVectorArray(std::string_view name, std::span<const glm::vec4> values) {
    Slot(name, Entry::Kind::VectorArray).vectors.assign(values.begin(), values.end());
}

void ShaderProperties::Clear() {
    used = 0;
}

const ShaderProperties::Entry* ShaderProperties::Find(std::string_view name) const {
    for (std::size_t i = 0; i < used; ++i)
        if (entries[i].name == name) return &entries[i];
    return nullptr;
}

}  // namespace Platform
