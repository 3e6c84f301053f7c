#pragma once
// Error and information output of the whole program, through spdlog.
//
// Every line is tagged with its module and subject, so that a developer sees
// at once what failed and where: Log::Error("assets", "[Levels/Level 3] ...").
// Tests install a capturing sink to assert on what was logged.
#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>

namespace Platform::Log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view module, std::string_view text);

inline void Info(std::string_view module, std::string_view text) {
    Write(Level::Info, module, text);
}
inline void Warning(std::string_view module, std::string_view text) {
    Write(Level::Warning, module, text);
}
inline void Error(std::string_view module, std::string_view text) {
    Write(Level::Error, module, text);
}

// A line is formatted on the stack (up to 500 characters), so that logging
// a state change in the middle of a battle does not allocate.
template <class... Args>
void Info(std::string_view module, fmt::format_string<Args...> f, Args&&... args) {
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), f, std::forward<Args>(args)...);
    Write(Level::Info, module, std::string_view(text.data(), text.size()));
}
template <class... Args>
void Warning(std::string_view module, fmt::format_string<Args...> f, Args&&... args) {
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), f, std::forward<Args>(args)...);
    Write(Level::Warning, module, std::string_view(text.data(), text.size()));
}
template <class... Args>
void Error(std::string_view module, fmt::format_string<Args...> f, Args&&... args) {
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), f, std::forward<Args>(args)...);
    Write(Level::Error, module, std::string_view(text.data(), text.size()));
}

// Number of errors written since start-up (or the last ResetErrorCount); the
// headless host and the tests use it to tell a clean run from a noisy one.
int ErrorCount();
void ResetErrorCount();

// A listener sees every line after it is formatted; used by tests to capture
// output. Returns an id for RemoveListener.
using Listener = std::function<void(Level, std::string_view module, std::string_view text)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Info lines are printed only when verbose; errors and warnings always.
void SetVerbose(bool verbose);

}  // namespace Platform::Log
