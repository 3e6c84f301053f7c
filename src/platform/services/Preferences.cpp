#include "platform/services/Preferences.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonText.h"
#include "platform/core/Log.h"
#include "platform/services/TextEncoding.h"
#include "platform/services/detail/PreferencesText.h"

namespace Platform {
namespace detail {

std::optional<std::string> ParsePreferencesText(std::string_view text, PreferenceValues& values) {
    values.clear();
    std::string error;
    std::optional<nlohmann::json> json = ParseJsonText(text, error);
    if (!json) return error;
    if (!json->is_object()) {
        return std::string("holds a JSON ") + json->type_name() + ", expected an object of keys";
    }
    for (auto& [key, value] : json->items()) {
        if (value.is_string()) {
            values.emplace(key, value.get<std::string>());
        } else if (value.is_number_unsigned() &&
                   value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) {
            values.emplace(key, static_cast<int>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned() &&
                   value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX) {
            values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
        } else {
            // The value itself is not repeated: it may be huge or deeply nested.
            const std::string shown = value.is_number() ? " " + Printable(value.dump()) : "";
            values.clear();
            return fmt::format(
                "has the key {} holding a {}{}, expected a string or a 32-bit integer", Quoted(key),
                value.type_name(), shown);
        }
    }
    return std::nullopt;
}

std::string PreferencesText(const PreferenceValues& values) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& entry : values) {
        std::visit([&](const auto& v) { json[entry.first] = v; }, entry.second);
    }
    return json.dump(2) + "\n";
}

}  // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::PreferenceValue;
using detail::PreferenceValues;
using Value = PreferenceValue;
using Values = PreferenceValues;

constexpr std::string_view Module = "preferences";

struct Store {
    bool opened = false;
    fs::path file;    // as given; empty: memory only
    fs::path target;  // the file actually read and replaced: `file` with links followed
    bool readOnly = false;
    std::optional<std::string> unwritable;  // why saving is impossible for this file
    bool reportSaveFailure = true;
    Values values;
    // What this process changed since its last successful save; a save
    // applies only these to the file's current content, so another game's
    // saves of other keys survive.
    std::set<std::string, std::less<>> pending;
    bool pendingClear = false;
    std::optional<std::string> saveProblem;
    Preferences::SaveStepHook hook;
};

Store& State() {
    static Store store;
    return store;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// A file descriptor closed on every way out, also when a test hook throws.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    void Reset(int other) {
        if (fd >= 0) ::close(fd);
        fd = other;
    }
    // Closes now; false (errno set) when the close reports an error.
    bool Close() {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }

private:
    int fd;
};

std::optional<std::string> Step(Preferences::SaveStep step, const fs::path& temporary) {
    const Store& s = State();
    return s.hook ? s.hook(step, temporary) : std::nullopt;
}

// ---- paths -----------------------------------------------------------------

// `file` with symbolic links followed, so a linked preferences file is
// updated where it lives instead of being replaced by a plain file.
fs::path FollowLinks(const fs::path& file) {
    fs::path path = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        fs::path next = fs::read_symlink(path, error);
        if (error) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;  // a loop of links: opening it fails and says so
}

fs::path LockPath(const fs::path& target) {
    return fs::path(target.string() + ".lock");
}

// ---- reading ---------------------------------------------------------------

enum class FileState { Missing, Read, Damaged, NotAFile };

struct ReadResult {
    FileState state = FileState::Missing;
    std::string error;  // Damaged, NotAFile: what is wrong, a phrase after the name
    Values values;
    mode_t mode = 0;  // Read, Damaged: the file's permission bits
};

ReadResult ReadFile(const fs::path& file) {
    ReadResult result;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return result;
        result.state = FileState::Damaged;
        result.error = "cannot be examined: " + ErrnoText();
        return result;
    }
    result.mode = info.st_mode & 07777;
    // A device or a pipe is no file of ours: reading /dev/zero never ends, a
    // pipe waits for a writer, and renaming either aside would be worse.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        result.state = FileState::NotAFile;
        result.error = "is not a regular file (a device, pipe or socket)";
        return result;
    }
    std::string text;
    std::optional<std::string> error =
        ReadTextFile(file, InputLimits::MaxPreferencesFileBytes, text);
    if (!error) {
        error = detail::ParsePreferencesText(text, result.values);
    }
    if (error) {
        result.state = FileState::Damaged;
        result.error = *error;
        result.values.clear();
        return result;
    }
    result.state = FileState::Read;
    return result;
}

// ---- moving a damaged file aside --------------------------------------------

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Renames `file` to "<file>.damaged-<timestamp>[-N]", never replacing an
// existing file. Returns the new path, or the reason it failed in `error`.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".damaged-" + UtcTimestamp();
    for (int n = 1; n <= 1000; ++n) {
        const fs::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
        // link() refuses an existing name, so an earlier aside file is never
        // replaced, even by a racing process.
        if (::link(file.c_str(), candidate.c_str()) == 0) {
            ::unlink(file.c_str());
            return candidate;
        }
        if (errno == EEXIST) continue;
        // No hard links here (or the damaged path is a folder): rename once
        // the name is known to be free.
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) == 0) continue;
        if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
        error = ErrnoText();
        return std::nullopt;
    }
    error = "every candidate name is taken";
    return std::nullopt;
}

// ---- the lock and leftovers --------------------------------------------------

// Holds the exclusive lock of a preferences file while it lives. The lock
// file is never removed: removing it would let two processes lock two
// different files of the same name.
class FileLock {
public:
    explicit FileLock(const fs::path& target)
        : fd(::open(LockPath(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd.Get() < 0) {
            error = "cannot create the lock file " + LockPath(target).string() + ": " + ErrnoText();
            return;
        }
        while (::flock(fd.Get(), LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error = "cannot lock " + LockPath(target).string() + ": " + ErrnoText();
            return;
        }
    }
    const std::optional<std::string>& Error() const { return error; }

private:
    Descriptor fd;
    std::optional<std::string> error;
};

// The temporary files of `target`'s writers: "<file>.tmp-<pid>-<n>", and
// "<file>.tmp" of earlier versions.
std::vector<fs::path> Temporaries(const fs::path& target) {
    std::vector<fs::path> found;
    const std::string prefix = target.filename().string() + ".tmp";
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == prefix || name.starts_with(prefix + "-")) found.push_back(it->path());
    }
    return found;
}

bool HasLeftovers(const fs::path& target) {
    return !Temporaries(target).empty();
}

// Temporary files are written only under the lock, so while it is held any
// that exist were left by a writer that died before its rename.
void RemoveLeftovers(const fs::path& target) {
    for (const fs::path& leftover : Temporaries(target)) ::unlink(leftover.c_str());
}

// ---- writing -----------------------------------------------------------------

std::optional<std::string> WriteAll(int fd, const fs::path& path, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return "cannot write " + path.string() + ": " + ErrnoText();
        }
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Creates a temporary file of this writer's own beside `target`, with the
// permissions of the file it replaces, and writes, flushes and closes it.
std::optional<std::string> WriteTemporary(const fs::path& target, mode_t mode,
                                          const std::string& text, fs::path& temporary) {
    static unsigned counter = 0;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
        temporary = fs::path(target.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++));
        fd.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.Get() < 0 && errno != EEXIST) break;
    }
    if (fd.Get() < 0) {
        const std::string error = "cannot create " + temporary.string() + ": " + ErrnoText();
        temporary.clear();
        return error;
    }
    if (mode != 0) ::fchmod(fd.Get(), mode);
    const std::string_view all(text);
    const std::size_t half = all.size() / 2;
    if (auto error = WriteAll(fd.Get(), temporary, all.substr(0, half))) return error;
    if (auto error = Step(Preferences::SaveStep::Writing, temporary)) return error;
    if (auto error = WriteAll(fd.Get(), temporary, all.substr(half))) return error;
    if (auto error = Step(Preferences::SaveStep::Written, temporary)) return error;
    if (::fsync(fd.Get()) != 0) return "cannot flush " + temporary.string() + ": " + ErrnoText();
    if (!fd.Close()) return "cannot close " + temporary.string() + ": " + ErrnoText();
    return Step(Preferences::SaveStep::Flushed, temporary);
}

// Makes the rename itself durable. Some file systems refuse to sync a folder;
// the new content is already complete on disk then, so that is not an error.
void SyncFolder(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) ::fsync(fd.Get());
}

// This process's changes applied to `base`, the file's content.
Values Merged(const Store& s, Values base) {
    if (s.pendingClear) base.clear();
    for (const std::string& key : s.pending) {
        auto mine = s.values.find(key);
        if (mine == s.values.end())
            base.erase(key);
        else
            base.insert_or_assign(key, mine->second);
    }
    return base;
}

// The save sequence under the lock; the new content of the store, or the
// reason nothing was stored in `error`.
std::optional<Values> SaveLocked(Store& s, std::string& error) {
    FileLock lock(s.target);
    if (lock.Error()) {
        error = *lock.Error();
        return std::nullopt;
    }
    if (auto failed = Step(Preferences::SaveStep::Locked, {})) {
        error = *failed;
        return std::nullopt;
    }
    ReadResult current = ReadFile(s.target);
    Values base = s.values;  // the file is gone: what this process knows is all there is
    switch (current.state) {
        case FileState::Missing:
            break;
        case FileState::Read:
            base = std::move(current.values);
            break;
        case FileState::NotAFile:
            error = s.file.string() + " " + current.error;
            return std::nullopt;
        case FileState::Damaged: {
            // Damaged since it was opened (another program, a disk fault):
            // kept aside like at the start, never overwritten.
            std::string moveError;
            std::optional<fs::path> aside = MoveAside(s.target, moveError);
            if (!aside) {
                error = s.file.string() + " " + current.error + " and cannot be moved aside (" +
                        moveError + ")";
                return std::nullopt;
            }
            Log::Error(Module, "{} {}; it was moved aside to {} before saving", s.file.string(),
                       current.error, aside->string());
            current.mode = 0;
            break;
        }
    }
    // rename() would replace a read-only file without asking; the player
    // made it read-only to keep it as it is.
    if (current.state == FileState::Read && (current.mode & 0222) == 0) {
        error = s.file.string() + " is read-only; make it writable to save";
        return std::nullopt;
    }
    Values merged = Merged(s, std::move(base));
    fs::path temporary;
    std::optional<std::string> failed =
        WriteTemporary(s.target, current.mode, detail::PreferencesText(merged), temporary);
    if (!failed && ::rename(temporary.c_str(), s.target.c_str()) != 0) {
        failed =
            "cannot rename " + temporary.string() + " to " + s.target.string() + ": " + ErrnoText();
    }
    if (failed) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        error = *failed;
        return std::nullopt;
    }
    // Past the point of no return: the new content is in place.
    Step(Preferences::SaveStep::Renamed, temporary);
    SyncFolder(s.target);
    return merged;
}

void Save() {
    Store& s = State();
    if (s.file.empty()) return;
    std::string error;
    std::optional<Values> saved;
    if (s.readOnly) {
        error = s.file.string() + " was opened for reading only";
    } else if (s.unwritable) {
        error = *s.unwritable;
    } else {
        saved = SaveLocked(s, error);
    }
    if (saved) {
        s.values = std::move(*saved);
        s.pending.clear();
        s.pendingClear = false;
        s.saveProblem.reset();
        s.reportSaveFailure = true;
        return;
    }
    s.saveProblem = error;
    // One line per run of failures, not one per change: a full disk would
    // otherwise flood the log every frame something is stored.
    if (s.reportSaveFailure) {
        Log::Error(Module,
                   "{}: changes are not saved ({}); the values stay in memory, the file keeps its "
                   "last saved content",
                   s.file.string(), error);
        s.reportSaveFailure = false;
    }
}

// ---- the store -------------------------------------------------------------

Store& Opened() {
    Store& s = State();
    if (!s.opened) {
        const fs::path file = Preferences::DefaultPath();
        if (file.empty()) {
            Log::Error(Module, "no per-user data folder ({}); preferences are kept in memory only",
                       SDL_GetError());
        }
        Preferences::Open(file);
    }
    return s;
}

void CheckText(std::string_view what, std::string_view text) {
    if (!IsValidUtf8(text)) {
        throw std::invalid_argument(fmt::format(
            "Preferences: the {} is not valid UTF-8; store binary data as Base64", what));
    }
}

void Put(std::string_view key, Value value) {
    CheckText("key", key);
    Store& s = Opened();
    auto it = s.values.find(key);
    // Unchanged and stored: nothing to do. Unchanged after a failed save:
    // try again, the caller asked for it to be stored.
    if (it != s.values.end() && it->second == value && !s.saveProblem) return;
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    s.pending.emplace(key);
    Save();
}

bool OpenForReading(Store& s, const fs::path& file) {
    ReadResult read = ReadFile(s.target);
    if (read.state == FileState::Missing) {
        Log::Info(Module, "{} does not exist; nothing is stored", file.string());
        return true;
    }
    if (read.state == FileState::Read) {
        s.values = std::move(read.values);
        return true;
    }
    Log::Error(Module, "{} {}; it was left as it is", file.string(), read.error);
    return false;
}

}  // namespace

bool Preferences::Open(const std::filesystem::path& file, Access access) {
    Store& s = State();
    s.opened = true;
    s.file = file;
    s.target = file.empty() ? fs::path() : FollowLinks(file);
    s.readOnly = access == Access::ReadOnly;
    s.unwritable.reset();
    s.reportSaveFailure = true;
    s.values.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.saveProblem.reset();
    if (file.empty()) return true;
    if (s.readOnly) return OpenForReading(s, file);

    // A --prefs file may name a folder that does not exist yet; if this
    // fails, the first save reports it.
    std::error_code ignored;
    if (s.target.has_parent_path()) fs::create_directories(s.target.parent_path(), ignored);

    ReadResult read = ReadFile(s.target);
    // Leftovers are removed and damage is moved aside under the lock, so
    // that another game's save in progress is never taken for either.
    // Without the lock (a read-only folder) the file is only read, and
    // every save reports why it failed.
    std::optional<FileLock> lock;
    if (HasLeftovers(s.target) || read.state == FileState::Damaged) {
        lock.emplace(s.target);
        if (!lock->Error()) {
            RemoveLeftovers(s.target);
            read = ReadFile(s.target);
        }
    }
    switch (read.state) {
        case FileState::Missing:
            Log::Info(Module, "{} does not exist yet; starting with empty preferences",
                      file.string());
            return true;
        case FileState::Read:
            s.values = std::move(read.values);
            Log::Info(Module, "{}: {} keys loaded", file.string(), s.values.size());
            return true;
        case FileState::NotAFile:
            s.unwritable = file.string() + " " + read.error;
            Log::Error(Module,
                       "{} {}; it is left alone and the game starts with empty preferences kept "
                       "in memory only",
                       file.string(), read.error);
            return false;
        case FileState::Damaged:
            break;
    }
    std::string moveError;
    if (std::optional<fs::path> aside = MoveAside(s.target, moveError)) {
        Log::Error(Module,
                   "{} {}; it was moved aside to {} and the game starts with empty preferences",
                   file.string(), read.error, aside->string());
    } else {
        s.unwritable = file.string() + " is damaged and could not be moved aside (" + moveError +
                       "); it is kept as it is";
        Log::Error(Module,
                   "{} {}, and it could not be moved aside ({}); the game starts with empty "
                   "preferences kept in memory only, so the file stays as it is",
                   file.string(), read.error, moveError);
    }
    return false;
}

std::filesystem::path Preferences::DefaultPath() {
    char* folder = SDL_GetPrefPath("Arena", "arena");
    if (folder == nullptr) return {};
    fs::path file = fs::path(folder) / "prefs.json";
    SDL_free(folder);
    return file;
}

std::filesystem::path Preferences::Path() {
    return State().file;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    const Store& s = Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::string(defaultValue);
    if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
    return std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    CheckText("value", value);
    Put(key, std::string(value));
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
    const Store& s = Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    if (const int* number = std::get_if<int>(&it->second)) return *number;
    return defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    Put(key, value);
}

bool Preferences::HasKey(std::string_view key) {
    const Store& s = Opened();
    return s.values.find(key) != s.values.end();
}

bool Preferences::HasString(std::string_view key) {
    const Store& s = Opened();
    auto it = s.values.find(key);
    return it != s.values.end() && std::holds_alternative<std::string>(it->second);
}

void Preferences::DeleteKey(std::string_view key) {
    Store& s = Opened();
    auto it = s.values.find(key);
    if (it == s.values.end() && !s.saveProblem) return;
    if (it != s.values.end()) s.values.erase(it);
    s.pending.emplace(key);
    Save();
}

void Preferences::DeleteAll() {
    Store& s = Opened();
    if (s.values.empty() && !s.saveProblem) return;
    s.values.clear();
    s.pending.clear();
    s.pendingClear = true;
    Save();
}

void Preferences::CopyKey(std::string_view from, std::string_view to) {
    Store& s = Opened();
    auto it = s.values.find(from);
    if (it == s.values.end()) {
        DeleteKey(to);
        return;
    }
    Value copy = it->second;
    Put(to, std::move(copy));
}

bool Preferences::SameValue(std::string_view a, std::string_view b) {
    const Store& s = Opened();
    auto first = s.values.find(a), second = s.values.find(b);
    if (first == s.values.end() || second == s.values.end())
        return first == s.values.end() && second == s.values.end();
    return first->second == second->second;
}

std::optional<std::string> Preferences::SaveProblem() {
    return State().saveProblem;
}

void Preferences::SetSaveStepHook(SaveStepHook hook) {
    State().hook = std::move(hook);
}

}  // namespace Platform
