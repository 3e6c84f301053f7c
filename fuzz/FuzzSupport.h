#pragma once
// Shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Fuzz {

// Silences the program's log: a fuzzer runs millions of inputs, and most of
// them are bad on purpose.
void QuietLog();

// Stops the run with a message when a property of the code under test does
// not hold (libFuzzer then keeps the input that broke it).
[[noreturn]] void Fail(std::string_view what);

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace Fuzz
