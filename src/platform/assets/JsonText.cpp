/*
 * Parses JSON text and reads whole files within fixed limits, and renders outside text for
 * messages. ParseJsonText hands the parser a LimitChecker, which follows the parser's position in
 * a stack of Level entries and throws Refused at the first breach; ParseJsonText catches that and
 * turns it into an error phrase. ReadTextFile works apart from the parser and reports through its
 * return value, where nullopt means success. Both produce phrases that follow a file's name, and
 * Printable escapes and cuts what the parse messages repeat from the input.
 */
#include "platform/assets/JsonText.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "platform/assets/InputLimits.h"
#include "platform/services/TextEncoding.h"

namespace Platform {
namespace {

using nlohmann::json;

// Thrown from inside the parser's callback to stop at the first refusal;
// the parser unwinds cleanly and the message becomes the error.
struct Refused {
    std::string message;
};

// Where the parser is, for messages: "/objects/3/components/0".
struct Level {
    bool isArray = false;
    std::size_t index = 0;  // arrays: elements completed so far
    std::string key;        // objects: the latest key
    std::set<std::string> keys;
};

// Deep places show their first and last levels only, so the message stays
// one readable line.
std::string Pointer(const std::vector<Level>& levels) {
    // With ten levels the loop prints 0 to 3, then "/...", and jumps to level 6 (10 - 4), so 4 and
    // 5 are left out. Eight levels or fewer are printed whole.
    constexpr std::size_t Shown = 4;
    std::string pointer;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels.size() > 2 * Shown && i == Shown) {
            pointer += "/...";
            i = levels.size() - Shown;
        }
        const Level& level = levels[i];
        pointer += '/';
        pointer += level.isArray ? std::to_string(level.index) : Printable(level.key, 32);
    }
    return pointer.empty() ? "/" : pointer;
}

class LimitChecker {
public:
    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Tested before the push, so MaxJsonDepth containers may be open inside one
                // another and the next one is refused.
                if (static_cast<int>(levels.size()) >= InputLimits::MaxJsonDepth) {
                    throw Refused{fmt::format("is nested deeper than {} levels (at {})",
                                              InputLimits::MaxJsonDepth, Pointer(levels))};
                }
                levels.push_back(Level{event == json::parse_event_t::array_start, 0, {}, {}});
                break;
            case json::parse_event_t::key: {
                // A key comes inside an open object, so back() exists. The key is stored before
                // the duplicate test so that the pointer names it: {"a":1,"a":2} is refused at /a.
                Level& level = levels.back();
                level.key = parsed.get<std::string>();
                if (!level.keys.insert(level.key).second) {
                    throw Refused{fmt::format("has the key {} twice in one object (at {})",
                                              Quoted(level.key), Pointer(levels))};
                }
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The closed container is itself an element of its parent, so the pop comes first
                // and Completed then counts it there. In [[1,2],[3]] the outer index goes from 0
                // to 1 when [1,2] closes.
                levels.pop_back();
                Completed();
                break;
            case json::parse_event_t::value:
                Completed();
                break;
        }
        // True keeps the value just parsed; false would make the parser drop it from the result.
        return true;
    }

private:
    void Completed() {
        if (!levels.empty() && levels.back().isArray) ++levels.back().index;
    }

    std::vector<Level> levels;
};

// Reads errno when called, so it must follow the failed system call before another call can change
// it.
std::string ErrnoText() {
    return std::strerror(errno);
}

}  // namespace

std::optional<json> ParseJsonText(std::string_view text, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        error = "starts with a byte-order mark; save it as UTF-8 without one";
        return std::nullopt;
    }
    // Refused does not derive from the library's exceptions and needs its own handler.
    // out_of_range does derive from json::exception, so its handler has to stand before the
    // general one.
    try {
        LimitChecker checker;
        return json::parse(text.begin(), text.end(), std::ref(checker));
    } catch (const Refused& refused) {
        error = refused.message;
    } catch (const json::out_of_range& e) {
        // 1e400 and the like: the library's text names the number.
        error = "has a number out of range: " +
                Printable(e.what(), InputLimits::MaxLibraryMessageBytes);
    } catch (const json::exception& e) {
        error = "is not valid JSON: " + Printable(e.what(), InputLimits::MaxLibraryMessageBytes);
    }
    return std::nullopt;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string& text) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a
    // writer forever. It changes nothing for a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::string("does not exist");
        return "cannot be opened: " + ErrnoText();
    }
    struct stat info {};
    std::optional<std::string> error;
    // Examines the open descriptor, not the path, so the file that is checked is the same one that
    // is read below.
    if (::fstat(fd, &info) != 0) {
        error = "cannot be examined: " + ErrnoText();
    } else if (S_ISDIR(info.st_mode)) {
        error = std::string("is a folder, not a file");
    } else if (!S_ISREG(info.st_mode)) {
        error = std::string("is not a regular file (a device, pipe or socket)");
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = fmt::format("is {} bytes; the limit is {} bytes", info.st_size, maxBytes);
    }
    text.clear();
    char buffer[16384];
    // Skipped when a check above has set an error; control still reaches the close, so the
    // descriptor is not leaked.
    while (!error) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read: " + ErrnoText();
            break;
        }
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = fmt::format("is more than {} bytes, the limit", maxBytes);
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A failed read leaves no partial content in `text`. A failed open returns earlier, before
    // `text` is touched.
    if (error) text.clear();
    return error;
}

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The limit counts input bytes, not the longer escaped output, and is tested between
        // characters, so one that starts below it is kept whole. Printable("abcdef", 4) gives
        // "abcd... (6 bytes in all)".
        if (i >= maxBytes) {
            return out + fmt::format("... ({} bytes in all)", text.size());
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7F)
                        out += fmt::format("\\u{:04x}", byte);
                    else
                        out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // The lead byte tells the sequence length; a stray continuation byte (0x80 to 0xBF) gets 1
        // and is escaped. substr stops at the end of the text, so a sequence cut short there fails
        // the size test.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        const std::string_view unit = text.substr(i, length);
        if (length > 1 && unit.size() == length && IsValidUtf8(unit)) {
            out += unit;
            i += length;
        } else {
            // One byte is consumed, not the supposed sequence, so a good character after a broken
            // lead byte survives: the bytes C3 28 become \xC3 followed by "(".
            out += fmt::format("\\x{:02X}", byte);
            ++i;
        }
    }
    return out;
}

std::string Printable(std::string_view text) {
    return Printable(text, InputLimits::MaxQuotedBytes);
}

std::string Quoted(std::string_view text) {
    return "\"" + Printable(text) + "\"";
}

}  // namespace Platform
