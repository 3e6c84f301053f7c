/*
 * Holds the completed keys twice: a list in completion order, which is what gets stored, and a set
 * that answers HasKey. The constructor fills both from the preference, CompleteNode adds to both
 * and writes the whole list back, and Reset empties both. FromJson reports each fault it finds as
 * one exception type, on which the constructor falls back to an empty record.
 */
#include "snippets/tutorial/TutorialDataController.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "framework/tools/SaveExtension.h"
#include "platform/core/Log.h"
#include "platform/services/Preferences.h"

namespace Snippets::Tutorial {

TutorialDataController::TutorialDataController() {
    if (Platform::Preferences::HasKey(Key)) {
        try {
            data = FromJson(Platform::Preferences::GetString(Key));
        } catch (const std::invalid_argument& error) {
            Vantor::Extensions::SaveExtension::KeepAside(Key, error.what());
            data = {};
        }
    }
    nodesMap.insert(data.CompletedNodes.begin(), data.CompletedNodes.end());
}

void TutorialDataController::CompleteNode(std::string_view key) {
    Platform::Log::Info("tutorial", "Node with key: {} completed", key);
    // Completing "Intro" twice puts it in the stored list twice, while the set still holds it
    // once.
    data.CompletedNodes.emplace_back(key);
    nodesMap.emplace(key);
    Platform::Preferences::SetString(Key, ToJson(data));
}

bool TutorialDataController::HasKey(std::string_view key) const {
    return nodesMap.find(key) != nodesMap.end();
}

void TutorialDataController::Reset() {
    data.CompletedNodes.clear();
    nodesMap.clear();
}

std::string TutorialDataController::ToJson(const TutorialData& record) {
    // The inner pair makes this an object with one member; an empty list gives
    // {"CompletedNodes":[]}, which FromJson accepts.
    return nlohmann::json{{"CompletedNodes", record.CompletedNodes}}.dump();
}

TutorialData TutorialDataController::FromJson(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // Rethrown as std::invalid_argument because the constructor catches only that.
        throw std::invalid_argument(std::string("not JSON: ") + error.what());
    }
    if (!json.is_object()) throw std::invalid_argument("not a JSON object");
    auto list = json.find("CompletedNodes");
    if (list == json.end()) throw std::invalid_argument("no \"CompletedNodes\" member");
    if (!list->is_array()) throw std::invalid_argument("\"CompletedNodes\" is not a list");
    TutorialData record;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& key = (*list)[i];
        // One bad entry rejects the whole record; a number in third place is reported as
        // "CompletedNodes"[2].
        if (!key.is_string())
            throw std::invalid_argument("\"CompletedNodes\"[" + std::to_string(i) +
                                        "] is not a string");
        record.CompletedNodes.push_back(key.get<std::string>());
    }
    return record;
}

}  // namespace Snippets::Tutorial
