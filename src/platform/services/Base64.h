#pragma once
// Base64 of RFC 4648: the standard alphabet (A-Z a-z 0-9 + /), "=" padding to
// a multiple of four characters, no line breaks. Stored records travel as this
// text in the preference store.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Thrown by Base64::Decode; the message names the fault and its position.
class Base64Error : public std::runtime_error {
public:
    Base64Error(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset(offset) {}
    // Index of the offending character (the text length for a length fault).
    std::size_t Offset() const { return offset; }

private:
    std::size_t offset;
};

namespace Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

// Accepts exactly what Encode produces: rejects characters outside the
// alphabet (whitespace included), a length that is not a multiple of four,
// "=" anywhere but in the last two places, and padding whose unused bits are
// not zero (so every byte string has one text).
std::vector<std::uint8_t> Decode(std::string_view text);

}  // namespace Base64
}  // namespace Platform
