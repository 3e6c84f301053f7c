// Outside JSON read within the input limits, and outside text quoted in
// messages. Every refusal here was a crash, a hang or a silent loss before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonText.h"
#include "support/TestSupport.h"

namespace Platform {
namespace {

// Feeds text straight to the JSON reader, the quoting helpers and the file reader, without
// templates or a scene. A table of bad inputs checks that parsing fails with a short error naming
// the fault; the tests after it cover values just inside the limits, escaping and cutting of
// quoted text, and files that must not be read. Nested builds the depth cases by wrapping a value
// in brackets, so a depth of 2 gives [[1]].
std::string Nested(int depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// The name becomes the test's suffix, so it must be unique and hold letters and digits only.
struct Refusal {
    const char* name;
    std::string text;
    const char* expected;  // part of the error
};

class JsonRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(JsonRefusalTest, IsOneErrorNamingTheFault) {
    std::string error;
    EXPECT_FALSE(ParseJsonText(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // Leaves 100 bytes for the words around a capped library message; the megabyte token in the
    // table would break this if it were quoted in full.
    EXPECT_LE(error.size(), InputLimits::MaxLibraryMessageBytes + 100)
        << "the input is not echoed whole";
}

// The largest double is about 1.8e308, so 1e309 and 1e400 overflow at any nesting. Paths in the
// duplicate-key errors count list entries from zero, as in /objects/1/name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonRefusalTest,
    ::testing::Values(
        Refusal{"TooLargeForADouble", R"({"a":1e400})", "out of range"},
        Refusal{"TooSmallForADouble", R"({"a":-1e400})", "out of range"},
        Refusal{"TooLargeInAList", "[[1e309]]", "out of range"},
        Refusal{"OneLevelTooDeep", Nested(InputLimits::MaxJsonDepth + 1),
                "nested deeper than 100 levels"},
        // Deep enough to overflow the stack of any recursive reader or
        // printer: it must stop at the limit, not walk down.
        Refusal{"HundredThousandDeep", Nested(100000), "nested deeper than 100 levels"},
        Refusal{"ObjectsTooDeep",
                [] {
                    std::string text;
                    // The brackets are left open, so the depth has to be noticed on the way down;
                    // a reader that got to the end would report broken JSON instead.
                    for (int i = 0; i < 30000; ++i) text += R"({"children":[)";
                    return text;
                }(),
                "nested deeper"},
        Refusal{"DuplicateKey", R"({"b": {"a": 1, "x": 2, "a": 3}})",
                "has the key \"a\" twice in one object (at /b/a)"},
        Refusal{"DuplicateKeyInAList", R"({"objects": [{}, {"name": "A", "name": "B"}]})",
                "(at /objects/1/name)"},
        Refusal{"ByteOrderMark", "\xEF\xBB\xBF{}", "byte-order mark"},
        Refusal{"NotJson", "{\"name\": ", "is not valid JSON"},
        Refusal{"HugeBadToken", "[\"" + std::string(1 << 20, 'x'), "is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, AcceptsWhatTheLimitsAllow) {
    std::string error;
    // Exactly at the limit, the counterpart of the MaxJsonDepth + 1 case above.
    auto deepest = ParseJsonText(Nested(InputLimits::MaxJsonDepth), error);
    ASSERT_TRUE(deepest) << error;
    auto same = ParseJsonText(
        R"({"a": {"k": 1}, "b": {"k": 2}, "big": 1.7e308, "n": 18446744073709551615})", error);
    ASSERT_TRUE(same) << "equal keys in different objects are no duplicates: " << error;
    // 2^64-1 must come back exact. A detour through a double would round it to 2^64.
    EXPECT_EQ((*same)["n"].get<std::uint64_t>(), 18446744073709551615ull);
}

TEST(JsonText, PrintableEscapesCutsAndKeepsCharacters) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The explicit length 3 keeps the NUL and the b, which a plain C string would lose. C3 BC is a
    // complete UTF-8 character and passes through; FF is not valid UTF-8 and the final C3 lacks
    // its second byte, so both appear as hex escapes.
    for (const Case& c :
         {Case{std::string("a\0b", 3), "a\\u0000b"}, Case{"line\nnext\t", "line\\nnext\\t"},
          Case{"Spieler \xC3\xBC", "Spieler \xC3\xBC"}, Case{"bad \xFF\xC3", "bad \\xFF\\xC3"}}) {
        EXPECT_EQ(Printable(c.text), c.shown);
    }
    // 12 * 1024 * 1024 is 12582912, the full length the shortened text must still report.
    const std::string shown = Quoted(std::string(12 * 1024 * 1024, 'x'));
    EXPECT_LT(shown.size(), 200u);
    EXPECT_NE(shown.find("12582912 bytes in all"), std::string::npos) << shown;
    // A cut never splits a character.
    EXPECT_EQ(Printable("\xC3\xBC\xC3\xBC", 1), "\xC3\xBC... (4 bytes in all)");
}

TEST(JsonText, ReadsOnlyRegularFilesWithinTheSizeLimit) {
    TestSupport::TempDir dir;
    std::string text;
    const auto file = dir.Write("a.json", "{\"a\": 1}");
    // The result is an optional error, so an empty one means success.
    EXPECT_FALSE(ReadTextFile(file, 100, text));
    EXPECT_EQ(text, "{\"a\": 1}");

    // The file holds 8 bytes, twice this limit. The content from the read before must not remain
    // in text.
    auto error = ReadTextFile(file, 4, text);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("the limit is 4 bytes"), std::string::npos) << *error;
    EXPECT_TRUE(text.empty());

    // An endless device and a pipe with no writer: refused at once.
    const auto fifo = dir.Path() / "pipe";
    // Opening a pipe for reading normally waits for a writer, so a regression here can show up as
    // a hanging test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& odd : {std::filesystem::path("/dev/zero"), fifo}) {
        error = ReadTextFile(odd, 100, text);
        ASSERT_TRUE(error) << odd;
        EXPECT_NE(error->find("not a regular file"), std::string::npos) << *error;
    }
    error = ReadTextFile(dir.Path(), 100, text);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("folder"), std::string::npos) << *error;
    EXPECT_EQ(*ReadTextFile(dir.Path() / "none.json", 100, text), "does not exist");
}

}  // namespace
}  // namespace Platform
