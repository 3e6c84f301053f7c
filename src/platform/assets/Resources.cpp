/*
 * Finds JSON files under one root folder, turns them into assets or templates, and keeps the
 * results and the failures in a process-wide cache. RequireAsset and RequireTemplate do the work:
 * they look up the key in the cache, read the file through ReadJson, store the outcome and throw
 * AssetError when it is bad. LoadAsset and LoadTemplate wrap them, log the error once and return
 * nullptr. The cache owns what it holds, so references and pointers given out end with Clear,
 * which SetRoot also calls.
 */
#include "platform/assets/Resources.h"

#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"

#ifndef ARENA_SOURCE_ASSETS
// Used when the build does not define the macro; being relative, it depends on the working
// directory.
#define ARENA_SOURCE_ASSETS "assets"
#endif

namespace Platform {
namespace {

// Lookups use the path without its ".json" ending, as Key makes it. An entry in failures holds the
// complete messages, so a repeated request throws them again without reading the file.
struct Cache {
    std::filesystem::path root;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    std::map<std::string, std::vector<std::string>, std::less<>> failures;
    std::set<std::string, std::less<>> loading;  // guards against files that refer to themselves
    std::set<std::string, std::less<>> reported;

    Cache() {
        const char* env = std::getenv("ARENA_ASSETS");
        // A variable that is set but empty counts as unset. It is read once, when TheCache is
        // first used.
        root =
            env && *env ? std::filesystem::path(env) : std::filesystem::path(ARENA_SOURCE_ASSETS);
    }
};

// Built on first use, so it is ready even if another static object's constructor asks for an
// asset.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Makes "Config/GameConfig" and "Config/GameConfig.json" share one cache entry. One ending is
// removed, and a path that is just ".json" stays as it is.
std::string Key(std::string_view path) {
    std::string key(path);
    if (key.size() > 5 && key.ends_with(".json")) key.resize(key.size() - 5);
    return key;
}

void LogOnce(std::string_view path, const AssetError& error) {
    Cache& c = TheCache();
    // emplace reports whether the path was new; a path already in the set was logged before.
    if (!c.reported.emplace(std::string(path)).second) return;
    for (const auto& problem : error.Problems())
        Log::Error("assets", "{}", problem.substr(problem.find(' ') + 1));
}

}  // namespace

// what() shows the first message alone; Problems() gives the full list. The base is initialised
// first, so `list` is read before it is moved from.
AssetError::AssetError(std::vector<std::string> list)
    : std::runtime_error(list.empty() ? std::string("asset error") : list.front()),
      problems(std::move(list)) {}

void Resources::SetRoot(std::filesystem::path root) {
    // What is cached came from the old root and would otherwise answer for the same paths under
    // the new one.
    Clear();
    TheCache().root = std::move(root);
}

const std::filesystem::path& Resources::Root() {
    return TheCache().root;
}

std::filesystem::path Resources::FileOf(std::string_view path) {
    return Root() / (Key(path) + ".json");
}

std::optional<std::string> Resources::CheckPath(std::string_view path) {
    if (path.empty()) return std::string("the path is empty");
    if (path.find('\0') != std::string_view::npos) return std::string("the path holds a NUL byte");
    // Paths come from files and the command line; one that climbs out of
    // the folder could read any file the player can.
    if (path.front() == '/')
        return std::string("the path is absolute; give it relative to the assets folder");
    // Compares whole segments, so "a/../b" is refused while "a..b" passes. For "a/.." the loop
    // takes "a" from 0, then ".." from 2. A last segment sets start to size + 1, which ends the
    // loop.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (path.substr(start, slash - start) == "..")
            return std::string("the path leads out of the assets folder (\"..\")");
        start = slash + 1;
    }
    return std::nullopt;
}

nlohmann::json Resources::ReadJson(std::string_view path) {
    std::string file = Printable(Key(path)) + ".json";
    // Comes before FileOf, so a refused path does not reach the file system.
    if (std::optional<std::string> bad = CheckPath(path)) {
        throw AssetError({fmt::format("assets: [{}] {}", file, *bad)});
    }
    std::filesystem::path full = FileOf(path);
    std::string text;
    if (std::optional<std::string> error =
            ReadTextFile(full, InputLimits::MaxAssetFileBytes, text)) {
        // Matches the exact phrase ReadTextFile returns for a missing file; the two must change
        // together.
        if (*error == "does not exist")
            throw AssetError(
                {fmt::format("assets: [{}] file not found (looked for {})", file, full.string())});
        throw AssetError({fmt::format("assets: [{}] {} {}", file, full.string(), *error)});
    }
    std::string error;
    std::optional<nlohmann::json> json = ParseJsonText(text, error);
    if (!json) throw AssetError({fmt::format("assets: [{}] {}", file, error)});
    return std::move(*json);
}

Asset& Resources::RequireAsset(std::string_view path) {
    Cache& c = TheCache();
    std::string key = Key(path);
    if (auto it = c.assets.find(key); it != c.assets.end()) return *it->second;
    if (auto it = c.failures.find(key); it != c.failures.end()) throw AssetError(it->second);
    std::string file = key + ".json";
    if (c.loading.count(key))
        throw AssetError({fmt::format("assets: [{}] refers back to itself", file)});

    std::vector<std::string> problems;
    std::unique_ptr<Asset> asset;
    // Marks the key while its fields are read. If a field loads the same path again, that call
    // meets the loading test above instead of recursing without end.
    c.loading.insert(key);
    try {
        nlohmann::json json = ReadJson(key);
        const AssetType* type = nullptr;
        if (!json.is_object() || !json.contains("type") || !json["type"].is_string()) {
            problems.push_back(fmt::format(
                "assets: [{}] type: an asset file needs \"type\" with a class name", file));
        } else if (!(type = TypeRegistry::FindAsset(json["type"].get<std::string>()))) {
            problems.push_back(fmt::format("assets: [{}] type: unknown asset class \"{}\"", file,
                                           json["type"].get<std::string>()));
        } else {
            asset = type->create();
            asset->path = key;
            // The null refs pointer forbids references to objects in an asset file, which has no
            // object tree to resolve them in.
            ReadContext context{file, &problems, nullptr};
            JsonFieldReader reader(json, context, "");
            asset->VisitFields(reader);
            // "type" was read by hand above, so the reader did not see it taken and it has to be
            // allowed here.
            reader.ReportUnknownKeys({"type"});
        }
    } catch (const AssetError& error) {
        problems = error.Problems();
    }
    // Reached after success and after an AssetError alike, since the handler above keeps the
    // problems and goes on.
    c.loading.erase(key);
    // Must come before OnLoaded: with an unknown class or an unreadable file `asset` is still
    // null.
    if (!problems.empty()) {
        c.failures[key] = problems;
        throw AssetError(problems);
    }
    // OnLoaded may find what the fields alone cannot tell (a file they name
    // is missing): its AssetError fails the load like a bad field.
    try {
        asset->OnLoaded();
    } catch (const AssetError& error) {
        c.failures[key] = error.Problems();
        throw;
    }
    // Taken before the move empties `asset`; the object itself stays at its address inside the
    // cache.
    Asset& ref = *asset;
    c.assets.emplace(key, std::move(asset));
    return ref;
}

Template& Resources::RequireTemplate(std::string_view path) {
    Cache& c = TheCache();
    std::string key = Key(path);
    if (auto it = c.templates.find(key); it != c.templates.end()) return *it->second;
    if (auto it = c.failures.find(key); it != c.failures.end()) throw AssetError(it->second);
    nlohmann::json json;
    try {
        // The template keeps the parsed document. Its objects and components are not examined here
        // but when a tree is built from it, so a cached template may still fail to build.
        json = ReadJson(key);
        if (!json.is_object())
            throw AssetError(
                {fmt::format("assets: [{}.json] a template file holds one object", key)});
    } catch (const AssetError& error) {
        c.failures[key] = error.Problems();
        throw;
    }
    auto templ = std::make_unique<Template>(key + ".json", std::move(json));
    templ->path = key;
    Template& ref = *templ;
    c.templates.emplace(key, std::move(templ));
    return ref;
}

Template* Resources::LoadTemplate(std::string_view path) {
    try {
        return &RequireTemplate(path);
    } catch (const AssetError& error) {
        LogOnce(path, error);
        return nullptr;
    }
}

Asset* Resources::LoadAsset(std::string_view path) {
    try {
        return &RequireAsset(path);
    } catch (const AssetError& error) {
        LogOnce(path, error);
        return nullptr;
    }
}

void Resources::ReportWrongType(std::string_view path, const Asset& asset,
                                const std::type_info& wanted) {
    (void)wanted;
    // The asset loaded well and stays cached; it is the caller of Load<T> who gets nullptr.
    Log::Error("assets", "[{}.json] is a {}, not the kind of asset asked for", Key(path),
               TypeNameOf(asset));
}

void Resources::Clear() {
    Cache& c = TheCache();
    c.assets.clear();
    c.templates.clear();
    c.failures.clear();
    c.reported.clear();
}

}  // namespace Platform
