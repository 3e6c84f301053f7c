/*
 * Converts bytes to Base64 text and back. Encoding packs three bytes into a 24-bit group and cuts
 * it into four 6-bit indexes into the alphabet; decoding looks each character up in a table built
 * from the same alphabet at compile time and joins the bits again. Decoding either returns the
 * complete byte string or throws with a position, so a caller gets no partial result.
 */
#include "platform/services/Base64.h"

#include <spdlog/fmt/fmt.h>

#include <array>

namespace Platform::Base64 {
namespace {

constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t NotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // Zero is the value of 'A', so bytes outside the alphabet need a mark of their own.
    table.fill(NotInAlphabet);
    for (std::size_t i = 0; i < Alphabet.size(); ++i) {
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr std::array<std::int8_t, 256> DecodeTable = MakeDecodeTable();

std::string Describe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return fmt::format("'{}'", c);
    return fmt::format("byte 0x{:02X}", byte);
}

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text.push_back(Alphabet[(group >> 18) & 63]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(Alphabet[(group >> 6) & 63]);
        text.push_back(Alphabet[group & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Absent bytes count as zero. The single byte 0x4D gives indexes 19 and 16, so "TQ==".
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text.push_back(Alphabet[(group >> 18) & 63]);
        text.push_back(Alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? Alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::vector<std::uint8_t> Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw Base64Error(
            fmt::format("Base64 text has {} characters; a multiple of 4 is required", text.size()),
            text.size());
    }
    std::size_t padding = 0;
    // The length is at least 4 here, so size() - 2 is in range. A third "=" stays before dataEnd
    // and fails in the loop.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataEnd = text.size() - padding;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < dataEnd; ++i) {
        const std::int8_t value = DecodeTable[static_cast<unsigned char>(text[i])];
        if (value == NotInAlphabet) {
            throw Base64Error(
                fmt::format("Base64 text has {} at position {}{}", Describe(text[i]), i,
                            text[i] == '=' ? "; padding may only end the text" : ""),
                i);
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        // Fewer than 8 bits wait between rounds: "TQ" collects 12 bits, 0x4D0, emits 0x4D and
        // keeps four zero bits.
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    // The bits left over after the last whole byte are the padding bits.
    if (bits != 0) {
        // "TR==" ends up here with 0001 left over. Non-zero bits imply at least one character, so
        // dataEnd - 1 cannot wrap.
        throw Base64Error(
            fmt::format("Base64 text has non-zero padding bits in the character at position {}",
                        dataEnd - 1),
            dataEnd - 1);
    }
    return bytes;
}

}  // namespace Platform::Base64
