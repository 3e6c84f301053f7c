/*
 * Checks Base64 encoding and decoding against each other and pins the position that Decode reports
 * for text it refuses. Fixed pairs settle the exact output, and generated byte strings then cover
 * the lengths and values those pairs miss. A table of malformed texts feeds one shared test, which
 * expects a Base64Error carrying the listed offset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/Base64.h"
#include "platform/services/Random.h"

namespace Platform {
namespace {

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    // An iterator does not convert to a byte, so the braces pick the range constructor and copy
    // character by character; empty text gives an empty vector.
    return {text.begin(), text.end()};
}

struct Vector {
    const char* plain;
    const char* encoded;
};

class Base64VectorTest : public ::testing::TestWithParam<Vector> {};

// The test vectors of RFC 4648, section 10.
TEST_P(Base64VectorTest, EncodesAndDecodesTheRfcVector) {
    EXPECT_EQ(Base64::Encode(BytesOf(GetParam().plain)), GetParam().encoded);
    EXPECT_EQ(Base64::Decode(GetParam().encoded), BytesOf(GetParam().plain));
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64VectorTest,
                         ::testing::Values(Vector{"", ""}, Vector{"f", "Zg=="},
                                           Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                                           Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="},
                                           Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64Test, UsesTheStandardAlphabetIncludingPlusAndSlash) {
    // FB FF BF splits into the six-bit values 62, 63, 62, 63, written as + / + /, and 00 10 83
    // splits into 0, 1, 2, 3, written as A B C D.
    const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xBF, 0x00, 0x10, 0x83};
    EXPECT_EQ(Base64::Encode(bytes), "+/+/ABCD");
    EXPECT_EQ(Base64::Decode("+/+/ABCD"), bytes);
}

TEST(Base64Test, EveryByteValueAndLengthRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);

    Pcg32 random(7, 7);
    // Lengths 0 to 39 go through each remainder modulo three, so endings with no, one and two
    // padding signs all occur.
    for (std::size_t length = 0; length < 40; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random.Next());
        const std::string text = Base64::Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(Base64::Decode(text), bytes) << text;
    }
}

struct BadText {
    const char* name;
    // Must be a std::string: the NulByte text holds a zero among its four characters, where a
    // plain C string would end.
    std::string text;
    std::size_t offset;
};

class Base64RejectTest : public ::testing::TestWithParam<BadText> {};

TEST_P(Base64RejectTest, IsRejectedWithItsPosition) {
    try {
        Base64::Decode(GetParam().text);
        FAIL() << "accepted \"" << GetParam().text << "\"";
    } catch (const Base64Error& e) {
        EXPECT_EQ(e.Offset(), GetParam().offset) << e.what();
    }
}

// A length that is not a multiple of four is expected at the end of the text, so "Zg" gives 2.
// Misplaced padding is expected at its first sign. In "Zm9=" the 9 stands for 61, binary 111101;
// its last two bits belong to no decoded byte and must be zero, so the fault is at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64RejectTest,
    ::testing::Values(BadText{"LengthTwo", "Zg", 2}, BadText{"LengthSeven", "Zm9vYg=", 7},
                      BadText{"LengthFive", "Zm9vY", 5}, BadText{"Asterisk", "Zm9*", 3},
                      BadText{"UrlSafeMinus", "Zm-v", 2}, BadText{"UrlSafeUnderscore", "Zm_v", 2},
                      BadText{"LineBreak", "Zm9v\nZg=", 4}, BadText{"Space", "Zm 9", 2},
                      BadText{"NulByte", std::string("Zm9\0", 4), 3},
                      BadText{"HighByte", "Zm9\xC3", 3}, BadText{"OnlyPadding", "====", 0},
                      BadText{"ThreePads", "Z===", 1}, BadText{"PaddingInTheMiddle", "Zg==Zg==", 2},
                      BadText{"PaddingThenData", "Zg=a", 2},
                      BadText{"PaddingAtTheStart", "=Zg=", 0},
                      BadText{"NonZeroBitsOnePad", "Zm9=", 2},
                      BadText{"NonZeroBitsTwoPads", "Zh==", 1}),
    [](const ::testing::TestParamInfo<BadText>& info) { return info.param.name; });

}  // namespace
}  // namespace Platform
