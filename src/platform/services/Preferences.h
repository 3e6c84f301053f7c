#pragma once
// Preferences: the process-wide key-value store of the player's progress and
// settings ("saveKey", "SkipLobbySave", "game.sound.state", ...). Values are
// strings or 32-bit integers; a key holds one of them at a time.
//
// Storage is one JSON object in a file, by default
// SDL_GetPrefPath("Arena", "arena") + "prefs.json"; Open(path) picks another
// file (the --prefs option, tests). The first use without Open opens the
// default file. A path that is a symbolic link stays one: the file it points
// to is the one read and replaced.
//
// Every change is saved at once, atomically and without losing another
// program's save: holding an exclusive lock on "<file>.lock", the store
// reads the file again, applies the keys this process changed since its last
// save, writes the result to a temporary file of its own
// ("<file>.tmp-<pid>-<n>") in the same folder, flushes it and renames it over
// the file. A crash at any moment leaves either the old or the new content,
// never a mix, and two games on one file (two windows) both keep their
// latest saves. A save that fails (a read-only file, a full disk) keeps the
// values in memory, logs one error per run of failures, is retried with the
// next change, and is reported by SaveProblem().
//
// A file that cannot be read or parsed, or that is not an object of strings
// and integers, is renamed aside to "<file>.damaged-<UTC timestamp>" (never
// replacing an earlier one), one error naming both files is logged, and the
// store starts empty. A path that is not a regular file or folder (a device,
// a pipe) is neither read nor replaced: the store keeps its values in memory
// only. Reading a key as the other type (GetInt of a string) gives the
// default. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class Preferences {
public:
    Preferences() = delete;

    enum class Access {
        ReadWrite,  // the game: damaged files are moved aside, changes are saved
        ReadOnly,   // a tool that only looks: the file and its folder stay untouched
    };

    // Loads `file` (missing: an empty store) and makes it the file every
    // change is written to; creates its folder if needed. An empty path
    // keeps the store in memory only. Returns false (with one error logged)
    // when the file exists but could not be read as preferences; with
    // ReadOnly it is then left exactly as it was.
    static bool Open(const std::filesystem::path& file, Access access = Access::ReadWrite);

    // SDL's per-user folder for the game + "prefs.json"; empty when SDL cannot
    // give one (then the store keeps its values in memory only).
    static std::filesystem::path DefaultPath();

    // The file in use, as it was given; empty while nothing is opened or
    // storage is memory-only.
    static std::filesystem::path Path();

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    // True when the key holds a string (false: missing, or an integer).
    static bool HasString(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Copies the value of `from`, string or integer, to `to` (a missing
    // `from` deletes `to`). For keeping a value aside without knowing its type.
    static void CopyKey(std::string_view from, std::string_view to);
    // True when both keys hold the same value (both missing counts as same).
    static bool SameValue(std::string_view a, std::string_view b);

    // Why changes made since the last successful save are not in the file
    // (the save's error text); nullopt when every change is stored, or the
    // store is memory only. A tool checks it before reporting success.
    static std::optional<std::string> SaveProblem();

    // The steps of a save, in order, for fault injection in tests.
    enum class SaveStep {
        Locked,   // the lock is held, nothing written yet
        Writing,  // half of the new content is in the temporary file
        Written,  // all of it is written, not yet flushed
        Flushed,  // flushed to disk and closed, not yet renamed
        Renamed,  // renamed over the file, the folder not yet flushed
    };
    // Test hook, called at each step with the temporary file. Returning a
    // text makes that step fail with it (a full disk, a failing device),
    // except at Renamed, which is past the point of no return; a test stands
    // in for a crash by throwing, or by killing a child process.
    // An empty function removes the hook.
    using SaveStepHook = std::function<std::optional<std::string>(
        SaveStep step, const std::filesystem::path& temporaryFile)>;
    static void SetSaveStepHook(SaveStepHook hook);
};

}  // namespace Platform
