#pragma once
// A template (prefab): a tree of objects and components in a file, from
// which Scene::Instantiate builds fresh objects any number of times. Each
// copy's internal references point into that copy.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/assets/Asset.h"

namespace Platform {

class Template : public Asset {
public:
    Template(std::string file, nlohmann::json document)
        : file(std::move(file)), root(std::move(document)) {}
    // The file's path relative to assets/, for messages ("Templates/Unit.json").
    const std::string& File() const { return file; }
    const nlohmann::json& Json() const { return root; }
    // The root object's name.
    std::string Name() const {
        auto it = root.find("name");
        return it != root.end() && it->is_string() ? it->get<std::string>() : std::string("Object");
    }

private:
    std::string file;
    nlohmann::json root;
};

}  // namespace Platform
