/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, first on well-formed text and
 * then on malformed input. Bad text must raise TextEncodingError with the position of the fault,
 * counted in bytes for UTF-8 and in 16-bit units for UTF-16.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/services/TextEncoding.h"

namespace Platform {
namespace {

TEST(TextEncodingTest, ConvertsEveryEncodedLengthBothWays) {
    // 1, 2, 3 and 4 byte forms: A, e acute, euro sign, game controller emoji.
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE";
    // The emoji is U+1F3AE. Less 0x10000 that leaves 0xF3AE, whose upper bits 0x3C give 0xD83C and
    // lower ten bits 0x3AE give 0xDFAE.
    const std::u16string utf16 = {u'A', 0x00E9, 0x20AC, 0xD83C, 0xDFAE};
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(Utf8ToUtf16(""), u"");
    EXPECT_TRUE(IsValidUtf8(utf8));
}

TEST(TextEncodingTest, HandlesTheEdgesOfEachRange) {
    // The last four units form two pairs, U+10000 and U+10FFFF, the ends of the range that needs
    // surrogates.
    const std::u16string edges = {0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xE000,
                                  0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF};
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(edges)), edges);
}

struct BadUtf8 {
    const char* name;
    std::string text;
    // A cut-off sequence is reported at its lead byte, but a wrong byte inside a sequence at that
    // byte: "\xE2\x28\xA1" gives 1, not 0.
    std::size_t offset;
};

class BadUtf8Test : public ::testing::TestWithParam<BadUtf8> {};

TEST_P(BadUtf8Test, IsRejectedAtItsOffset) {
    EXPECT_FALSE(IsValidUtf8(GetParam().text));
    try {
        Utf8ToUtf16(GetParam().text);
        FAIL() << "accepted";
    } catch (const TextEncodingError& e) {
        EXPECT_EQ(e.Offset(), GetParam().offset) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadUtf8Test,
                         ::testing::Values(BadUtf8{"LoneContinuation", "ab\x80", 2},
                                           BadUtf8{"InvalidLead", "\xFF", 0},
                                           BadUtf8{"CutOffAtEnd", "x\xE2\x82", 1},
                                           BadUtf8{"MissingContinuation", "\xE2\x28\xA1", 1},
                                           BadUtf8{"OverlongNul", std::string("\xC0\x80", 2), 0},
                                           BadUtf8{"OverlongThreeBytes", "\xE0\x80\xAF", 0},
                                           BadUtf8{"EncodedSurrogate", "\xED\xA0\x80", 0},
                                           BadUtf8{"BeyondU10FFFF", "\xF4\x90\x80\x80", 0}),
                         [](const ::testing::TestParamInfo<BadUtf8>& info) {
                             // Becomes part of the test's name, so each entry needs a unique name
                             // of letters and digits.
                             return info.param.name;
                         });

TEST(TextEncodingTest, UnpairedSurrogatesAreRejected) {
    const std::u16string cases[] = {{0xD800}, {0xDC00, u'a'}, {u'a', 0xD83C, u'b'}};
    // In the third case the high surrogate at index 1 is followed by 'b', so the error points at
    // the surrogate.
    const std::size_t offsets[] = {0, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        try {
            Utf16ToUtf8(cases[i]);
            ADD_FAILURE() << "case " << i << " accepted";
        } catch (const TextEncodingError& e) {
            EXPECT_EQ(e.Offset(), offsets[i]) << e.what();
        }
    }
}

}  // namespace
}  // namespace Platform
