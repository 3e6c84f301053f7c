#pragma once
// Preferences: the process-wide key-value store of the player's progress and
// settings ("saveKey", "SkipLobbySave", "game.sound.state", ...). Values are
// strings or 32-bit integers; a key holds one of them at a time.
//
// Storage is one JSON object in a file, by default
// SDL_GetPrefPath("Arena", "arena") + "prefs.json"; Open(path) picks another
// file (the --prefs option, tests). The first use without Open opens the
// default file. Every change rewrites the whole file atomically: the content
// goes to "<file>.tmp" in the same folder, is flushed and synced, then renamed
// over the file, so a crash at any moment leaves either the old or the new
// content, never a mix.
//
// A file that cannot be read or parsed, or that is not an object of strings
// and integers, is renamed aside to "<file>.damaged-<UTC timestamp>" (never
// replacing an earlier one), one error naming both files is logged, and the
// store starts empty. Reading a key as the other type (GetInt of a string)
// gives the default. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

class Preferences {
public:
    Preferences() = delete;

    // Loads `file` (missing: an empty store) and makes it the file every
    // change is written to; creates its folder if needed. An empty path
    // keeps the store in memory only.
    static void Open(const std::filesystem::path& file);

    // SDL's per-user folder for the game + "prefs.json"; empty when SDL cannot
    // give one (then the store keeps its values in memory only).
    static std::filesystem::path DefaultPath();

    // The file in use; empty while nothing is opened or storage is memory-only.
    static std::filesystem::path Path();

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Test hook: runs after the temporary file has been written and synced
    // and before it is renamed over the real file. A test makes it throw to
    // stand in for a crash at that moment; the exception leaves the setter.
    // An empty function removes the hook.
    using BeforeReplaceHook = std::function<void(const std::filesystem::path& temporaryFile)>;
    static void SetBeforeReplaceHook(BeforeReplaceHook hook);
};

}  // namespace Platform
