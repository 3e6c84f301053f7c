/*
 * Sends each line to one shared spdlog logger on stderr and then to the registered listeners. All
 * functions work on a single state, built on first use, so a line can be written before any set-up
 * call.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>

namespace Platform::Log {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("arena");
    int errors = 0;
    int nextListener = 1;
    std::map<int, Listener> listeners;
    LogState() {
        logger->set_pattern("%^[%l]%$ %v");
        logger->set_level(spdlog::level::warn);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Write(Level level, std::string_view module, std::string_view text) {
    LogState& s = State();
    switch (level) {
        case Level::Info:
            s.logger->info("{}: {}", module, text);
            break;
        case Level::Warning:
            s.logger->warn("{}: {}", module, text);
            break;
        case Level::Error:
            // Counted here rather than in a listener, so the count does not depend on who is
            // listening.
            ++s.errors;
            s.logger->error("{}: {}", module, text);
            break;
    }
    // Copy first: a listener may remove itself while we call it.
    auto listeners = s.listeners;
    // Listeners also get Info lines that the logger's level keeps off stderr. One removed during
    // this loop still receives the current line.
    for (auto& [id, listener] : listeners) listener(level, module, text);
}

int ErrorCount() {
    return State().errors;
}
void ResetErrorCount() {
    State().errors = 0;
}

int AddListener(Listener listener) {
    LogState& s = State();
    // Ids are not reused after removal, so an old id cannot remove a newer listener.
    int id = s.nextListener++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    State().listeners.erase(id);
}

void SetVerbose(bool verbose) {
    State().logger->set_level(verbose ? spdlog::level::info : spdlog::level::warn);
}

}  // namespace Platform::Log
