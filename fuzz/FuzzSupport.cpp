/*
 * Mutes the program's logger and ends a fuzz run by aborting.
 */
#include "FuzzSupport.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace Fuzz {

void QuietLog() {
    Platform::Log::ErrorCount();  // creates the program's logger
    if (auto logger = spdlog::get("arena")) logger->set_level(spdlog::level::off);
}

void Fail(std::string_view what) {
    // The precision bounds the read, since a string_view need not end in a null.
    std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::abort();
}

}  // namespace Fuzz
