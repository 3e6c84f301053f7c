#pragma once
// Reading JSON that comes from outside the program (asset files, the
// preferences file) within the limits of InputLimits.h, and quoting outside
// text in messages.
//
// ParseJsonText refuses, with one message that says what and where:
// - text that is not JSON (the library's message, cut to a readable length);
// - a number a double cannot hold (1e400);
// - arrays and objects nested deeper than InputLimits::MaxJsonDepth;
// - a key that appears twice in one object (the library would keep one of
//   the two values silently);
// - a UTF-8 byte-order mark (the library would skip it silently; files are
//   plain UTF-8).
// The result may be destroyed and walked safely: within the depth limit a
// recursive walk stays shallow.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The parsed value, or nullopt with the reason in `error`, a phrase to
// follow the file's name ("is not valid JSON: ...", "is nested deeper ...").
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error);

// Reads a whole regular file of at most `maxBytes` into `text`; the reason
// it could not (missing, a folder, a device or pipe, too large, unreadable)
// otherwise. Never blocks on a pipe and never reads an endless device.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string& text);

// Outside text made safe for a message: control characters and NUL escaped
// (\n, \u0000), invalid UTF-8 bytes as \xFF, and cut after `maxBytes` with
// the full length noted. Printable keeps no quotes, Quoted adds them.
std::string Printable(std::string_view text, std::size_t maxBytes);
std::string Printable(std::string_view text);
std::string Quoted(std::string_view text);

}  // namespace Platform
