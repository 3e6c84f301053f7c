/*
 * Reads the fields of a class from a parsed JSON document. A class's field list calls a Visit per
 * field; each finds its value through Lookup, checks it, and then either stores it or adds a
 * problem that names the file and the field's place. An absent key leaves the field at the value
 * it had. Records and list elements are read by further readers that share the same context, so
 * their problems land in one list. ReportUnknownKeys must come after the visits, because it goes
 * by the names they looked up.
 */
#include "platform/assets/JsonFieldReader.h"

#include <fmt/format.h>

#include <optional>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/Resources.h"
#include "platform/scene/Transform.h"

namespace Platform {
namespace {

// Signed and unsigned integers share one text, because that split belongs to the library and means
// nothing to someone reading the file.
const char* KindOf(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a bool";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// The integer a JSON number holds, when it is a whole number of 32 bits.
// The library keeps large positive numbers unsigned; reading those as
// signed would wrap 18446744073709551615 to -1.
std::optional<std::int32_t> Int32Of(const nlohmann::json& j) {
    if (j.is_number_unsigned()) {
        const auto number = j.get<std::uint64_t>();
        // Compared while still unsigned: 4294967295 is above 2147483647 and is refused here,
        // before the cast could wrap it to -1.
        if (number > static_cast<std::uint64_t>(InputLimits::MaxInt32)) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (j.is_number_integer()) {
        const auto number = j.get<std::int64_t>();
        if (number < InputLimits::MinInt32 || number > InputLimits::MaxInt32) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    // Numbers written with a fraction end here too, so 3.0 is not accepted for an integer field.
    return std::nullopt;
}

// The number as a float, when a float holds it (it does not turn infinite).
std::optional<float> FloatOf(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    const double number = j.get<double>();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. 1e39 fits a double but is above the float maximum of about 3.4e38, so it is
    // refused too.
    if (!(number >= -InputLimits::MaxFloat && number <= InputLimits::MaxFloat)) return std::nullopt;
    return static_cast<float>(number);
}

// "an integer (4294967295)": the kind of a value with the number itself when
// it is one, so an out-of-range number does not read as the right kind.
std::string Found(const nlohmann::json& j) {
    if (j.is_number()) return fmt::format("{} ({})", KindOf(j), Printable(j.dump()));
    return KindOf(j);
}

// Built from the same limits Int32Of tests against, so the message and the check cannot drift
// apart.
const std::string Int32Range =
    fmt::format("an integer from {} to {}", InputLimits::MinInt32, InputLimits::MaxInt32);
const std::string FloatRange =
    fmt::format("a number from {:g} to {:g}", -InputLimits::MaxFloat, InputLimits::MaxFloat);

}  // namespace

// Reads named fields of an object. Only the address of the JSON is kept, so the document must
// outlive the reader.
JsonFieldReader::JsonFieldReader(const nlohmann::json& obj, ReadContext& ctx, std::string prefix)
    : object(&obj), context(ctx), where(std::move(prefix)) {}

// Reads one bare value, such as a list element, which Lookup returns for an empty name. The bool
// is not read.
JsonFieldReader::JsonFieldReader(const nlohmann::json* value, ReadContext& ctx, std::string prefix,
                                 bool)
    : element(value), context(ctx), where(std::move(prefix)) {}

// Records the name as visited before searching, which is what later tells ReportUnknownKeys that
// the class has such a field. A null result means there is nothing to read, and callers then leave
// the field alone; a JSON null is a found value and does get a pointer.
const nlohmann::json* JsonFieldReader::Lookup(std::string_view name) {
    if (name.empty()) return element;
    if (!object || !object->is_object()) return nullptr;
    visited.emplace(name);
    auto it = object->find(std::string(name));
    return it == object->end() ? nullptr : &*it;
}

std::string JsonFieldReader::Place(std::string_view name) const {
    // An empty name stands for the element itself, whose place is already complete. Otherwise
    // names are joined by dots: "Speed" inside "Teams[1]" gives "Teams[1].Speed".
    if (name.empty()) return where;
    return where.empty() ? std::string(name) : where + "." + std::string(name);
}

// The place is passed through Printable here but the text is inserted as it is, so callers must
// put file content through Printable or Quoted first.
void JsonFieldReader::Problem(std::string_view name, std::string_view text) {
    context.problems->push_back(
        fmt::format("assets: [{}] {}: {}", context.file, Printable(Place(name), 400), text));
}

void JsonFieldReader::Visit(std::string_view name, bool& value) {
    if (const auto* j = Lookup(name)) {
        if (j->is_boolean())
            value = j->get<bool>();
        else
            Problem(name, fmt::format("expected true or false, found {}", KindOf(*j)));
    }
}

void JsonFieldReader::Visit(std::string_view name, std::int32_t& value) {
    if (const auto* j = Lookup(name)) {
        if (std::optional<std::int32_t> number = Int32Of(*j))
            value = *number;
        else
            Problem(name, fmt::format("expected {}, found {}", Int32Range, Found(*j)));
    }
}

void JsonFieldReader::Visit(std::string_view name, float& value) {
    if (const auto* j = Lookup(name)) {
        if (std::optional<float> number = FloatOf(*j))
            value = *number;
        else
            Problem(name, fmt::format("expected {}, found {}", FloatRange, Found(*j)));
    }
}

void JsonFieldReader::Visit(std::string_view name, std::string& value) {
    if (const auto* j = Lookup(name)) {
        if (j->is_string())
            value = j->get<std::string>();
        else
            Problem(name, fmt::format("expected a string, found {}", KindOf(*j)));
    }
}

// Checks every element before writing one, so a bad list leaves the vector whole: with [1, "x", 3]
// the problem names element 1 and the 1 before it is not stored.
template <int N, class V>
void JsonFieldReader::ReadVector(std::string_view name, V& value) {
    const auto* j = Lookup(name);
    if (!j) return;
    if (!j->is_array() || j->size() != N) {
        Problem(name, fmt::format("expected a list of {} numbers, found {}", N, KindOf(*j)));
        return;
    }
    for (int i = 0; i < N; ++i) {
        if (!FloatOf((*j)[i])) {
            Problem(name, fmt::format("expected a list of {} numbers; element {} is not {}: {}", N,
                                      i, FloatRange, Found((*j)[i])));
            return;
        }
    }
    for (int i = 0; i < N; ++i) value[i] = *FloatOf((*j)[i]);
}

void JsonFieldReader::Visit(std::string_view name, glm::vec2& value) {
    ReadVector<2>(name, value);
}
void JsonFieldReader::Visit(std::string_view name, glm::vec3& value) {
    ReadVector<3>(name, value);
}
void JsonFieldReader::Visit(std::string_view name, glm::vec4& value) {
    ReadVector<4>(name, value);
}

void JsonFieldReader::Visit(std::string_view name, glm::quat& value) {
    glm::vec3 degrees = Transform::ToEuler(value);
    const auto* j = Lookup(name);
    if (!j) return;
    std::size_t before = context.problems->size();
    JsonFieldReader single(j, context, Place(name), true);
    single.ReadVector<3>({}, degrees);
    // ReadVector returns no status, so a grown problem list is the sign of failure. The rotation
    // is converted only from three good angles; [0, 90] adds a problem and keeps the old rotation.
    if (context.problems->size() == before) value = Transform::FromEuler(degrees);
}

void JsonFieldReader::VisitObject(std::string_view name, ObjectSlot& slot) {
    const auto* j = Lookup(name);
    if (!j) return;
    // An explicit null empties the reference, unlike an absent key, which keeps it.
    if (j->is_null()) {
        slot.clear();
        return;
    }
    if (!j->is_object()) {
        Problem(name, fmt::format("expected {{\"ref\": ...}}, {{\"asset\": ...}}, {{\"template\": "
                                  "...}} or null, found {}",
                                  KindOf(*j)));
        return;
    }
    // A misspelt key would silently change what the reference points at.
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& key = it.key();
        if (key != "ref" && key != "component" && key != "asset" && key != "template") {
            Problem(name, fmt::format("unknown key {} in a reference", Quoted(key)));
            return;
        }
        if (!it->is_string()) {
            Problem(name, fmt::format("{} of a reference must be a string, found {}", Quoted(key),
                                      KindOf(*it)));
            return;
        }
    }
    // The loop above has refused values that are not strings, so a null result here means the key
    // is absent.
    auto text = [&](const char* key) -> const nlohmann::json* {
        auto it = j->find(key);
        return it != j->end() && it->is_string() ? &*it : nullptr;
    };
    if (const auto* ref = text("ref")) {
        if (!context.refs) {
            Problem(name, "references to objects are not possible in this file");
            return;
        }
        const auto* component = text("component");
        // The object is not looked up here; the path, the optional component name and a ready
        // message prefix are queued instead. The slot's functions act on the field itself, so the
        // field must stay at its address until the queued entry has been used.
        context.refs->push_back({slot, ref->get<std::string>(),
                                 component ? component->get<std::string>() : "",
                                 fmt::format("assets: [{}] {}", context.file, Place(name))});
        return;
    }
    const auto* asset = text("asset");
    const auto* templ = text("template");
    if (!asset && !templ) {
        Problem(name, "a reference needs \"ref\", \"asset\" or \"template\" with a path");
        return;
    }
    try {
        Object* target =
            asset ? static_cast<Object*>(&Resources::RequireAsset(asset->get<std::string>()))
                  : static_cast<Object*>(&Resources::RequireTemplate(templ->get<std::string>()));
        // The slot tests the target's real type and leaves the field unchanged when it does not
        // fit.
        if (!slot.setFromObject(target))
            Problem(name, fmt::format("{} is a {}, which this field cannot hold",
                                      Quoted((asset ? asset : templ)->get<std::string>()),
                                      TypeNameOf(*target)));
    } catch (const AssetError& error) {
        // Passes on the reasons from the file that failed, then adds the field that asked for it,
        // so the report shows both ends.
        for (const auto& p : error.Problems()) context.problems->push_back(p);
        Problem(name,
                fmt::format("cannot load {}", Quoted((asset ? asset : templ)->get<std::string>())));
    }
}

void JsonFieldReader::VisitStruct(std::string_view name, StructSlot& slot) {
    const auto* j = Lookup(name);
    if (!j) return;
    if (!j->is_object()) {
        Problem(name, fmt::format("expected an object, found {}", KindOf(*j)));
        return;
    }
    // The record gets its own reader and so its own set of visited names. Its unknown keys must be
    // reported here, after the visit, since the outer reader only knows the record's own key.
    JsonFieldReader nested(*j, context, Place(name));
    slot.visit(nested);
    nested.ReportUnknownKeys({});
}

void JsonFieldReader::VisitList(std::string_view name, ListSlot& slot) {
    const auto* j = Lookup(name);
    if (!j) return;
    if (!j->is_array()) {
        Problem(name, fmt::format("expected a list, found {}", KindOf(*j)));
        return;
    }
    // The list takes the file's length: two entries replace a default of five, and [] empties it.
    // Resizing once, before any element is visited, also keeps elements in place for the
    // references queued while reading them.
    slot.resize(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
        std::string place = fmt::format("{}[{}]", Place(name), i);
        JsonFieldReader single(&(*j)[i], context, place, true);
        slot.visitElement(i, single);
    }
}

void JsonFieldReader::VisitEnum(std::string_view name, std::int32_t& value,
                                std::span<const EnumName> names) {
    const auto* j = Lookup(name);
    if (!j) return;
    auto known = [&] {
        std::string list;
        for (const EnumName& n : names) list += (list.empty() ? "" : ", ") + std::string(n.name);
        return list;
    };
    if (j->is_string()) {
        std::string text = j->get<std::string>();
        for (const EnumName& n : names)
            if (n.name == text) {
                value = n.value;
                return;
            }
        Problem(name, fmt::format("{} is not one of {}", Quoted(text), known()));
    } else if (j->is_number_integer()) {
        // A number must equal a listed value. One beyond 32 bits gives no result, matches nothing
        // and is reported with its digits, rather than wrapping onto a valid value.
        const std::optional<std::int32_t> number = Int32Of(*j);
        for (const EnumName& n : names)
            if (number && n.value == *number) {
                value = n.value;
                return;
            }
        Problem(name,
                fmt::format("{} is not the number of one of {}", Printable(j->dump()), known()));
    } else {
        Problem(name, fmt::format("expected one of {}, found {}", known(), KindOf(*j)));
    }
}

// Reports keys that no visit looked up, which catches misspelt names that would otherwise leave a
// field silently at its default. `allowed` holds keys the caller handles itself. A reader of a
// bare value has no object and returns at once.
void JsonFieldReader::ReportUnknownKeys(const std::set<std::string>& allowed) {
    if (!object || !object->is_object()) return;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (visited.count(it.key()) || allowed.count(it.key())) continue;
        Problem(Printable(it.key()),
                "unknown field (check the spelling against the class's fields)");
    }
}

}  // namespace Platform
