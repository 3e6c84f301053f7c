#pragma once
// Reads the fields of a component, asset or record from its JSON object
// through the class's field list, collecting every problem with its place
// ("[Levels/Level 3] SpawnAreas/Area1 SpawnArea.TeamID: expected an integer").
// References inside the file are collected and resolved after the whole
// file is built, so they may point forwards.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/FieldVisitor.h"

namespace Platform {

struct PendingRef {
    ObjectSlot slot;
    std::string path;           // object path inside the file
    std::string componentType;  // optional: a registered component name
    std::string where;          // message prefix for errors
};

struct ReadContext {
    std::string file;  // for messages
    std::vector<std::string>* problems = nullptr;
    std::vector<PendingRef>* refs = nullptr;  // nullptr: references not allowed here
};

class JsonFieldReader final : public FieldVisitor {
public:
    // Reads keyed fields from `object`; `where` prefixes every message.
    JsonFieldReader(const nlohmann::json& object, ReadContext& context, std::string where);

    void Visit(std::string_view name, bool& value) override;
    void Visit(std::string_view name, std::int32_t& value) override;
    void Visit(std::string_view name, float& value) override;
    void Visit(std::string_view name, std::string& value) override;
    void Visit(std::string_view name, glm::vec2& value) override;
    void Visit(std::string_view name, glm::vec3& value) override;
    void Visit(std::string_view name, glm::vec4& value) override;
    void Visit(std::string_view name, glm::quat& value) override;
    void VisitObject(std::string_view name, ObjectSlot& slot) override;
    void VisitStruct(std::string_view name, StructSlot& slot) override;
    void VisitList(std::string_view name, ListSlot& slot) override;
    // Takes a value's name ("Menu") or its number.
    void VisitEnum(std::string_view name, std::int32_t& value,
                   std::span<const EnumName> names) override;

    // Reports every key of the object that no field took (typos), except
    // the ones in `allowed`.
    void ReportUnknownKeys(const std::set<std::string>& allowed);

private:
    JsonFieldReader(const nlohmann::json* element, ReadContext& context, std::string where, bool);
    const nlohmann::json* Lookup(std::string_view name);
    std::string Place(std::string_view name) const;
    void Problem(std::string_view name, std::string_view text);
    template <int N, class V>
    void ReadVector(std::string_view name, V& value);

    const nlohmann::json* object = nullptr;   // keyed fields
    const nlohmann::json* element = nullptr;  // the value of an empty name
    ReadContext& context;
    std::string where;
    std::set<std::string> visited;
};

}  // namespace Platform
