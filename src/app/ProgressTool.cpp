/*
 * Shows, changes or resets the stored player progress from the command line. Small visitor structs
 * are passed to ListFields, which hands them the name and value of the record's fields, so names
 * are matched, printed or parsed without a second list of fields here. Show and set read the
 * record through LoadStored, which refuses a damaged one, while reset copies such a record aside
 * before deleting it. The preferences must be open before a command runs.
 */
#include "app/ProgressTool.h"

#include <spdlog/fmt/fmt.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/tools/SaveExtension.h"
#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonText.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"

namespace Arena::App {
namespace {

using Vantor::PlayerDataInstaller;
using Vantor::Extensions::SaveExtension;

// Writes every field of the record into a JSON object.
struct JsonWriter {
    nlohmann::ordered_json& out;
    // Takes the fields that are not float; for a float the plain overload below is an equal match,
    // and C++ then prefers it over the template.
    template <class V>
    void Field(const char* name, V& value) {
        out[name] = value;
    }
    // The shortest text that reads back as the same float, so Money 0.1
    // shows as 0.1 and not as the double nearest to the float.
    void Field(const char* name, float& value) { out[name] = std::stod(fmt::format("{}", value)); }
};

// The values a stored field may take: counts are never negative, and money
// stays where a float still holds every whole number (above 2^24 adding 1
// is lost).
constexpr std::int64_t MinCount = 0;
// Kept within 32 bits so that the cast in FieldSetter cannot lose anything.
constexpr std::int64_t MaxCount = Platform::InputLimits::MaxInt32;
constexpr double MinMoney = 0.0;
constexpr double MaxMoney = Platform::InputLimits::MaxExactFloatInteger;

// Sets the one field named `name` from text. Numbers are read strictly:
// decimal only, no spaces, no hexadecimal, no "inf" or "nan", and a value
// out of the field's range is refused rather than wrapped or rounded.
struct FieldSetter {
    // Only references are held, so both strings must outlive the setter.
    const std::string& name;
    const std::string& text;
    bool found = false;
    std::string error;

    void Field(const char* field, std::int32_t& value) {
        if (name != field) return;
        found = true;
        std::int64_t parsed = 0;
        const char* end = text.data() + text.size();
        const auto [at, fault] = std::from_chars(text.data(), end, parsed);
        // Parsing in 64 bits lets a number that is well formed but does not fit get the range
        // message: -5 parses and is refused as below 0, while "12x" stops before its end and gets
        // the other message.
        if (fault == std::errc::result_out_of_range ||
            (fault == std::errc() && at == end && (parsed < MinCount || parsed > MaxCount))) {
            error = fmt::format("{}={} is out of range: {} holds whole numbers from {} to {}", name,
                                Platform::Printable(text), name, MinCount, MaxCount);
        } else if (fault != std::errc() || at != end) {
            error = fmt::format("{} needs a whole number from {} to {}, not {}", name, MinCount,
                                MaxCount, Platform::Quoted(text));
        } else {
            value = static_cast<std::int32_t>(parsed);
        }
    }
    void Field(const char* field, float& value) {
        if (name != field) return;
        found = true;
        double parsed = 0;
        const char* end = text.data() + text.size();
        const auto [at, fault] =
            std::from_chars(text.data(), end, parsed, std::chars_format::general);
        // An overflow such as 1e999 still counts as a number, so it gets the range message. "inf"
        // parses as infinity and is refused by the range too, while "nan" is treated as no number.
        const bool number = (fault == std::errc() || fault == std::errc::result_out_of_range) &&
                            at == end && !std::isnan(parsed);
        if (number && (fault != std::errc() || !(parsed >= MinMoney && parsed <= MaxMoney))) {
            error = fmt::format("{}={} is out of range: {} holds numbers from {} to {}", name,
                                Platform::Printable(text), name, MinMoney, MaxMoney);
        } else if (!number) {
            error = fmt::format("{} needs a number from {} to {}, not {}", name, MinMoney, MaxMoney,
                                Platform::Quoted(text));
        } else {
            value = static_cast<float>(parsed) + 0.0f;  // + 0: "-0" is stored as 0
        }
    }
    void Field(const char* field, bool& value) {
        if (name != field) return;
        found = true;
        // The match is exact: "True" or an empty text is refused and leaves the value unchanged.
        if (text == "true" || text == "1")
            value = true;
        else if (text == "false" || text == "0")
            value = false;
        else
            error = name + " needs true or false, not " + Platform::Quoted(text);
    }
};

// Collects the names for an error text; the values are ignored.
struct FieldNames {
    std::string list;
    template <class V>
    void Field(const char* name, V&) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
};

// The stored record; false (with one error logged) when it is damaged.
bool LoadStored(Arena::PlayerData& data, bool& isDefault) {
    std::string fault;
    auto result = SaveExtension::Peek(PlayerDataInstaller::SaveKey, data, fault);
    // A missing record is no failure: the function returns true, and isDefault tells the caller
    // that nothing was stored.
    isDefault = result == SaveExtension::LoadResult::Missing;
    if (result == SaveExtension::LoadResult::Damaged) {
        Platform::Log::Error(
            "progress",
            "the stored progress \"{}\" in {} cannot be read: {}. Nothing was changed; "
            "`arena progress reset` keeps its text aside and starts over",
            PlayerDataInstaller::SaveKey, Platform::Preferences::Path().string(), fault);
        return false;
    }
    return true;
}

int RunReset() {
    using Platform::Preferences;
    const std::string file = Preferences::Path().string();
    if (!Preferences::HasKey(PlayerDataInstaller::SaveKey)) {
        std::printf("progress: nothing is stored in %s; there is nothing to reset\n", file.c_str());
        return 0;
    }
    Arena::PlayerData data;
    std::string fault;
    std::string aside;
    // Only a damaged record is copied; one that can be read is deleted outright.
    if (SaveExtension::Peek(PlayerDataInstaller::SaveKey, data, fault) ==
        SaveExtension::LoadResult::Damaged) {
        aside = SaveExtension::AsideKeyFor(PlayerDataInstaller::SaveKey);
        // Whatever it holds, text or a number, is kept as it is.
        Preferences::CopyKey(PlayerDataInstaller::SaveKey, aside);
    }
    // Skipped when the copy could not be saved, since deleting would then lose the only text of
    // the damaged record. The check after it catches both a failed copy and a failed delete.
    if (!Preferences::SaveProblem()) Preferences::DeleteKey(PlayerDataInstaller::SaveKey);
    if (std::optional<std::string> problem = Preferences::SaveProblem()) {
        Platform::Log::Error("progress",
                             "the stored progress was not deleted ({}); {} is unchanged", *problem,
                             file);
        return 1;
    }
    if (!aside.empty())
        std::printf("progress: the damaged record was kept under \"%s\"\n", aside.c_str());
    std::printf(
        "progress: the stored progress was deleted; the next game starts from a fresh one\n");
    return 0;
}

}  // namespace

// The pointers are tested first, and a null one counts as not parsed.
bool ProgressCommand::Parsed() const {
    return (show && show->parsed()) || (set && set->parsed()) || (reset && reset->parsed());
}

void AddProgressCommands(CLI::App& app, ProgressCommand& command) {
    CLI::App* progress =
        app.add_subcommand("progress", "Show, change or reset the stored player progress");
    // The word progress alone is a parse error; exactly one of the three subcommands has to
    // follow.
    progress->require_subcommand(1);
    progress->fallthrough();
    command.show = progress->add_subcommand("show", "Print the stored progress as JSON");
    command.set =
        progress->add_subcommand("set", "Change fields and store the progress the game's way");
    command.set
        ->add_option("changes", command.assignments,
                     "FIELD=VALUE ... (for example Money=120 Vibratto=false)")
        ->required();
    command.reset = progress->add_subcommand("reset", "Delete the stored progress");
    // Together with the fallthrough on progress itself this lets a program option come last, as in
    // "progress show --prefs FILE", by passing it up two levels.
    for (CLI::App* sub : {command.show, command.set, command.reset}) sub->fallthrough();
}

std::string ProgressAsJson() {
    Arena::PlayerData data;
    bool isDefault = false;
    // An empty text tells the caller that the record is damaged; the error has been logged
    // already.
    if (!LoadStored(data, isDefault)) return {};
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    JsonWriter writer{out};
    data.ListFields(writer);
    out["default"] = isDefault;
    return out.dump(2);
}

std::string ApplyProgressAssignment(Arena::PlayerData& data, const std::string& assignment) {
    // Splits at the first equals sign, so a value may hold more of them. "Money=120" gives Money
    // and 120, "=5" is refused for its missing name, and "Money=" goes on with an empty text that
    // the number parser refuses.
    auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        return Platform::Quoted(assignment) + " is not FIELD=VALUE";
    std::string name = assignment.substr(0, equals), text = assignment.substr(equals + 1);
    FieldSetter setter{name, text, false, {}};
    data.ListFields(setter);
    if (!setter.found) {
        FieldNames names;
        data.ListFields(names);
        return "PlayerData has no field " + Platform::Quoted(name) + " (fields: " + names.list +
               ")";
    }
    return setter.error;
}

// One of the subcommands must have been parsed, because the pointers are used unchecked and reset
// is what remains after the other two.
int RunProgressCommand(const ProgressCommand& command) {
    if (command.show->parsed()) {
        std::string json = ProgressAsJson();
        if (json.empty()) return 1;
        std::printf("%s\n", json.c_str());
        return 0;
    }
    if (command.set->parsed()) {
        // Every change is checked before anything is stored, so a typo in
        // the third one stores nothing.
        Arena::PlayerData data;
        bool isDefault = false;
        if (!LoadStored(data, isDefault)) return 1;
        // The changes go in order into one local copy, so when a field is given twice the later
        // value stands.
        for (const std::string& assignment : command.assignments) {
            std::string error = ApplyProgressAssignment(data, assignment);
            if (!error.empty()) {
                Platform::Log::Error("progress", "{}; nothing was stored", error);
                return 1;
            }
        }
        PlayerDataInstaller::Save(data);
        if (std::optional<std::string> problem = Platform::Preferences::SaveProblem()) {
            Platform::Log::Error("progress", "nothing was stored ({}); {} is unchanged", *problem,
                                 Platform::Preferences::Path().string());
            return 1;
        }
        // Reads the record back through the preferences, so what is printed is what was saved.
        std::printf("%s\n", ProgressAsJson().c_str());
        return 0;
    }
    return RunReset();
}

}  // namespace Arena::App
