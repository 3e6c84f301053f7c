#pragma once
// Strict conversions between UTF-8 (the game's strings) and UTF-16 (the
// strings of stored binary records). Malformed input is rejected, never
// replaced: overlong forms, encoded surrogates, code points above U+10FFFF,
// cut-off sequences and unpaired surrogates all throw.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

class TextEncodingError : public std::runtime_error {
public:
    // `offset`: byte index (UTF-8) or code unit index (UTF-16) of the fault.
    TextEncodingError(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset(offset) {}
    std::size_t Offset() const { return offset; }

private:
    std::size_t offset;
};

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
bool IsValidUtf8(std::string_view text);

}  // namespace Platform
