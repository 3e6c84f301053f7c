#include "app/ProgressTool.h"

#include <spdlog/fmt/fmt.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "framework/tools/SaveExtension.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"

namespace Arena::App {
namespace {

using Vantor::PlayerDataInstaller;
using Vantor::Extensions::SaveExtension;

// Writes every field of the record into a JSON object.
struct JsonWriter {
    nlohmann::ordered_json& out;
    template <class V>
    void Field(const char* name, V& value) {
        out[name] = value;
    }
    // The shortest text that reads back as the same float, so Money 0.1
    // shows as 0.1 and not as the double nearest to the float.
    void Field(const char* name, float& value) { out[name] = std::stod(fmt::format("{}", value)); }
};

// Sets the one field named `name` from text.
struct FieldSetter {
    const std::string& name;
    const std::string& text;
    bool found = false;
    std::string error;

    void Field(const char* field, std::int32_t& value) {
        if (name != field) return;
        found = true;
        std::size_t used = 0;
        try {
            long long parsed = std::stoll(text, &used);
            if (used != text.size() || parsed < INT32_MIN || parsed > INT32_MAX)
                throw std::out_of_range(text);
            value = static_cast<std::int32_t>(parsed);
        } catch (const std::exception&) {
            error = name + " needs a whole number, not \"" + text + "\"";
        }
    }
    void Field(const char* field, float& value) {
        if (name != field) return;
        found = true;
        std::size_t used = 0;
        try {
            float parsed = std::stof(text, &used);
            if (used != text.size() || !std::isfinite(parsed)) throw std::out_of_range(text);
            value = parsed;
        } catch (const std::exception&) {
            error = name + " needs a number, not \"" + text + "\"";
        }
    }
    void Field(const char* field, bool& value) {
        if (name != field) return;
        found = true;
        if (text == "true" || text == "1")
            value = true;
        else if (text == "false" || text == "0")
            value = false;
        else
            error = name + " needs true or false, not \"" + text + "\"";
    }
};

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

}  // namespace

bool ProgressCommand::Parsed() const {
    return (show && show->parsed()) || (set && set->parsed()) || (reset && reset->parsed());
}

void AddProgressCommands(CLI::App& app, ProgressCommand& command) {
    CLI::App* progress =
        app.add_subcommand("progress", "Show, change or reset the stored player progress");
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
    for (CLI::App* sub : {command.show, command.set, command.reset}) sub->fallthrough();
}

std::string ProgressAsJson() {
    Arena::PlayerData data;
    bool isDefault = false;
    if (!LoadStored(data, isDefault)) return {};
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    JsonWriter writer{out};
    data.ListFields(writer);
    out["default"] = isDefault;
    return out.dump(2);
}

std::string ApplyProgressAssignment(Arena::PlayerData& data, const std::string& assignment) {
    auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        return "\"" + assignment + "\" is not FIELD=VALUE";
    std::string name = assignment.substr(0, equals), text = assignment.substr(equals + 1);
    FieldSetter setter{name, text, false, {}};
    data.ListFields(setter);
    if (!setter.found) {
        FieldNames names;
        data.ListFields(names);
        return "PlayerData has no field \"" + name + "\" (fields: " + names.list + ")";
    }
    return setter.error;
}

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
        for (const std::string& assignment : command.assignments) {
            std::string error = ApplyProgressAssignment(data, assignment);
            if (!error.empty()) {
                Platform::Log::Error("progress", "{}; nothing was stored", error);
                return 1;
            }
        }
        PlayerDataInstaller::Save(data);
        std::printf("%s\n", ProgressAsJson().c_str());
        return 0;
    }
    // reset
    Arena::PlayerData data;
    std::string fault;
    if (SaveExtension::Peek(PlayerDataInstaller::SaveKey, data, fault) ==
        SaveExtension::LoadResult::Damaged) {
        std::string aside = SaveExtension::AsideKeyFor(PlayerDataInstaller::SaveKey);
        Platform::Preferences::SetString(
            aside, Platform::Preferences::GetString(PlayerDataInstaller::SaveKey));
        std::printf("progress: the damaged record was kept under \"%s\"\n", aside.c_str());
    }
    Platform::Preferences::DeleteKey(PlayerDataInstaller::SaveKey);
    std::printf(
        "progress: the stored progress was deleted; the next game starts from a fresh one\n");
    return 0;
}

}  // namespace Arena::App
