#pragma once
// Loading by path from the assets folder: Resources::Load<GameConfig>(
// "Config/GameConfig") reads assets/Config/GameConfig.json once and keeps
// the result for the whole process; Load<Template>("Levels/Level 3") gives
// a template to instantiate.
//
// A missing or bad file gives nullptr and one logged error that names the
// file, the object path and the field; the same path is not retried (and
// not logged again) until Clear().
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Template.h"

namespace Platform {

// What went wrong while loading; each entry is one complete message.
class AssetError : public std::runtime_error {
public:
    explicit AssetError(std::vector<std::string> problems);
    const std::vector<std::string>& Problems() const { return problems; }

private:
    std::vector<std::string> problems;
};

class Resources {
public:
    // The assets folder: --assets, else $ARENA_ASSETS, else the source tree's.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    template <class T>
    static T* Load(std::string_view path) {
        if constexpr (std::is_same_v<T, Template>) {
            return LoadTemplate(path);
        } else {
            Asset* asset = LoadAsset(path);
            T* typed = dynamic_cast<T*>(asset);
            if (asset && !typed) ReportWrongType(path, *asset, typeid(T));
            return typed;
        }
    }
    static Template* LoadTemplate(std::string_view path);
    static Asset* LoadAsset(std::string_view path);

    // As above, but throwing AssetError instead of logging (the loader and
    // the asset check use these).
    static Template& RequireTemplate(std::string_view path);
    static Asset& RequireAsset(std::string_view path);

    // Forgets every loaded asset (tests; never during play: pointers die).
    static void Clear();

    // Reads and parses a JSON file under the root within the input limits
    // (see JsonText.h); throws AssetError.
    static nlohmann::json ReadJson(std::string_view path);
    // Why `path` may not be read: empty, absolute, or leading out of the
    // assets folder with "..". nullopt for a path under the root.
    static std::optional<std::string> CheckPath(std::string_view path);
    // "Config/GameConfig" -> "Config/GameConfig.json" under the root.
    static std::filesystem::path FileOf(std::string_view path);

private:
    static void ReportWrongType(std::string_view path, const Asset& asset,
                                const std::type_info& wanted);
};

}  // namespace Platform
