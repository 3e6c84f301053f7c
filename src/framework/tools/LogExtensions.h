#pragma once
// LogExtensions::Log: the framework's debug-log entry point. It discards its
// messages: the framework's chatter (every state change) must cost nothing
// in a shipped game. Real errors go through Platform::Log::Error.
#include <string_view>

namespace Vantor::Extensions {

class LogExtensions {
public:
    LogExtensions() = delete;
    static void Log(std::string_view message) { (void)message; }
};

}  // namespace Vantor::Extensions
