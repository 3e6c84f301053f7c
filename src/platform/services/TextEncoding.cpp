/*
 * Converts text strictly between UTF-8 and UTF-16 and checks UTF-8, one code point at a time. The
 * conversion from UTF-8 and the check share one decoder, which reports where and why input is
 * malformed; the conversion throws that report as a TextEncodingError, the check just returns
 * false. The opposite direction pairs surrogates itself and throws with the index of the bad unit.
 * No state is kept between calls, and a throw discards the partial output.
 */
#include "platform/services/TextEncoding.h"

#include <spdlog/fmt/fmt.h>

#include <cstdint>

namespace Platform {
namespace {

constexpr char32_t MaxCodePoint = 0x10FFFF;
constexpr bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

struct Utf8Fault {
    std::size_t offset = 0;
    const char* what = nullptr;
};

// Decodes the code point starting at text[pos] into c and advances pos past
// it; on malformed input fills `fault` and returns false.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& c, Utf8Fault& fault) {
    const std::size_t start = pos;
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length;
    // The lowest value that needs this many bytes; a smaller result means an overlong form.
    char32_t smallest;
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
        fault = {start, "this byte cannot start a character"};
        return false;
    }
    // Must come before the loop, which reads the continuation bytes without a bounds check of its
    // own.
    if (text.size() - start < length) {
        fault = {start, "the text ends inside a character"};
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[start + i]);
        if ((next & 0xC0) != 0x80) {
            fault = {start + i, "a continuation byte is missing"};
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the 0x80 minimum for two bytes, so it is rejected here.
    if (c < smallest || c > MaxCodePoint || IsSurrogate(c)) {
        fault = {start, "overlong form, surrogate or value beyond U+10FFFF"};
        return false;
    }
    pos = start + length;
    return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two.
    out.reserve(utf8.size());
    Utf8Fault fault;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        if (!DecodeUtf8(utf8, pos, c, fault)) {
            throw TextEncodingError(
                fmt::format("invalid UTF-8 at byte {}: {}", fault.offset, fault.what),
                fault.offset);
        }
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves v = 0xF600, whose upper and lower ten bits give D83D and DE00.
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The low half of a valid pair is consumed with its high half below, so one met here is
        // unpaired.
        if (c >= 0xDC00 && c <= 0xDFFF) {
            throw TextEncodingError(
                fmt::format("invalid UTF-16 at unit {}: low surrogate without a high one", i), i);
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
                throw TextEncodingError(
                    fmt::format("invalid UTF-16 at unit {}: high surrogate without a low one", i),
                    i);
            }
            // The increment skips the low half, so the loop moves on past the whole pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        // Taking the first range that fits gives the shortest form, which the decoder above
        // requires.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    Utf8Fault fault;
    char32_t c;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!DecodeUtf8(text, pos, c, fault)) return false;
    }
    return true;
}

}  // namespace Platform
