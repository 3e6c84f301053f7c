#include "platform/services/Preferences.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/core/Log.h"
#include "platform/services/TextEncoding.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<std::string, int>;
using Values = std::map<std::string, Value, std::less<>>;

constexpr std::string_view Module = "preferences";

struct Store {
    bool opened = false;
    fs::path file;         // empty: memory only
    bool writable = true;  // false while a damaged file could not be moved aside
    bool reportSaveFailure = true;
    Values values;
    Preferences::BeforeReplaceHook beforeReplace;
};

Store& State() {
    static Store store;
    return store;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// ---- reading ---------------------------------------------------------------

struct ReadResult {
    bool missing = false;
    std::optional<std::string> error;  // set: the file is damaged
    Values values;
};

std::optional<std::string> ReadWholeFile(const fs::path& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot be opened: " + ErrnoText();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string error = "cannot be read: " + ErrnoText();
            ::close(fd);
            return error;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<std::string> ParseValues(const std::string& text, Values& values) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return std::string("is not valid JSON: ") + e.what();
    }
    if (!json.is_object()) {
        return std::string("holds a JSON ") + json.type_name() + ", expected an object of keys";
    }
    for (auto& [key, value] : json.items()) {
        if (value.is_string()) {
            values.emplace(key, value.get<std::string>());
        } else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT_MAX) {
            values.emplace(key, static_cast<int>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned() &&
                   value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX) {
            values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
        } else {
            return fmt::format("key \"{}\" holds {}, expected a string or a 32-bit integer", key,
                               value.dump());
        }
    }
    return std::nullopt;
}

ReadResult ReadFile(const fs::path& file) {
    ReadResult result;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 && errno == ENOENT) {
        result.missing = true;
        return result;
    }
    std::string text;
    result.error = ReadWholeFile(file, text);
    if (!result.error) result.error = ParseValues(text, result.values);
    if (result.error) result.values.clear();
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

// ---- writing -----------------------------------------------------------------

fs::path TemporaryPath(const fs::path& file) {
    return fs::path(file.string() + ".tmp");
}

std::string Serialize(const Values& values) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        std::visit([&](const auto& v) { json[key] = v; }, value);
    }
    return json.dump(2) + "\n";
}

std::optional<std::string> WriteAndSync(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + path.string() + ": " + ErrnoText();
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string error = "cannot write " + path.string() + ": " + ErrnoText();
            ::close(fd);
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string error = "cannot sync " + path.string() + ": " + ErrnoText();
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return "cannot close " + path.string() + ": " + ErrnoText();
    return std::nullopt;
}

// Makes the rename itself durable. Some file systems refuse to sync a folder;
// the new content is already complete on disk then, so that is not an error.
void SyncFolder(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void Save() {
    Store& s = State();
    if (s.file.empty() || !s.writable) return;
    const fs::path temporary = TemporaryPath(s.file);
    std::optional<std::string> error = WriteAndSync(temporary, Serialize(s.values));
    if (!error) {
        if (s.beforeReplace) s.beforeReplace(temporary);
        if (::rename(temporary.c_str(), s.file.c_str()) != 0) {
            error = "cannot rename " + temporary.string() + " to " + s.file.string() + ": " +
                    ErrnoText();
        }
    }
    if (!error) {
        SyncFolder(s.file);
        s.reportSaveFailure = true;
        return;
    }
    ::unlink(temporary.c_str());
    // One line per run of failures, not one per change: a full disk would
    // otherwise flood the log every frame something is stored.
    if (s.reportSaveFailure) {
        Log::Error(Module,
                   "{}: changes are not saved ({}); the values stay in memory, the file keeps its "
                   "last saved content",
                   s.file.string(), *error);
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
    if (it != s.values.end() && it->second == value) return;
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    Save();
}

}  // namespace

void Preferences::Open(const std::filesystem::path& file) {
    Store& s = State();
    s.opened = true;
    s.file = file;
    s.writable = true;
    s.reportSaveFailure = true;
    s.values.clear();
    if (file.empty()) return;
    // A --prefs file may name a folder that does not exist yet; if this
    // fails, the first save reports it.
    std::error_code ignored;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);

    // A temporary file left by a crash before its rename is an unfinished
    // write; the file itself holds the last complete content.
    ::unlink(TemporaryPath(file).c_str());

    ReadResult read = ReadFile(file);
    if (read.missing) {
        Log::Info(Module, "{} does not exist yet; starting with empty preferences", file.string());
        return;
    }
    if (!read.error) {
        s.values = std::move(read.values);
        Log::Info(Module, "{}: {} keys loaded", file.string(), s.values.size());
        return;
    }
    std::string moveError;
    if (std::optional<fs::path> aside = MoveAside(file, moveError)) {
        Log::Error(Module,
                   "{} {}; it was moved aside to {} and the game starts with empty preferences",
                   file.string(), *read.error, aside->string());
    } else {
        s.writable = false;
        Log::Error(Module,
                   "{} {}, and it could not be moved aside ({}); the game starts with empty "
                   "preferences kept in memory only, so the file stays as it is",
                   file.string(), *read.error, moveError);
    }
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

void Preferences::DeleteKey(std::string_view key) {
    Store& s = Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    Save();
}

void Preferences::DeleteAll() {
    Store& s = Opened();
    if (s.values.empty()) return;
    s.values.clear();
    Save();
}

void Preferences::SetBeforeReplaceHook(BeforeReplaceHook hook) {
    State().beforeReplace = std::move(hook);
}

}  // namespace Platform
