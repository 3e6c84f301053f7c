/*
 * Checks which addresses OpenUrl accepts, using a record mode that stores the request instead of
 * launching it. Each table entry is opened once, and the return value, the recorded list and the
 * error log must agree on the outcome.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/core/Log.h"
#include "platform/system/Url.h"

namespace Platform {
namespace {

class UrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the first OpenUrl call, so that a test run does not start a browser.
        // The recorded list is shared state and is emptied as well.
        SetUrlMode(UrlMode::Record);
        ClearRecordedUrls();
    }
    void TearDown() override { ClearRecordedUrls(); }
};

TEST_F(UrlTest, RecordModeKeepsTheRequestWithoutLaunching) {
    EXPECT_EQ(GetUrlMode(), UrlMode::Record);
    EXPECT_TRUE(OpenUrl("https://example.org/privacy?lang=en"));
    ASSERT_EQ(RecordedUrls().size(), 1u);
    EXPECT_EQ(RecordedUrls()[0], "https://example.org/privacy?lang=en");
}

struct UrlCase {
    const char* url;
    bool openable;
    // GoogleTest finds this friend by argument lookup and prints the address in failure messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }
};

class UrlSchemeTest : public UrlTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlSchemeTest, OnlyHttpAndHttpsWithAHostAreOpened) {
    const UrlCase& c = GetParam();
    int errors = 0;
    // The listener captures the local `errors` by reference, so it is removed below before the
    // test can return.
    int listener =
        Log::AddListener([&](Log::Level level, std::string_view module, std::string_view) {
            if (level == Log::Level::Error && module == "system") ++errors;
        });
    bool opened = OpenUrl(c.url);
    Log::RemoveListener(listener);
    EXPECT_EQ(opened, c.openable);
    EXPECT_EQ(RecordedUrls().size(), c.openable ? 1u : 0u);
    // A refusal must log exactly one error from "system"; an accepted address must log none.
    EXPECT_EQ(errors, c.openable ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlSchemeTest,
    ::testing::Values(
        UrlCase{"http://example.org", true}, UrlCase{"HTTPS://Example.org/a#b", true},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"mailto:someone@example.org", false}, UrlCase{"ftp://example.org", false},
        UrlCase{"https://", false}, UrlCase{"https:///path", false},
        UrlCase{"https://example.org/a b", false}, UrlCase{"https://example.org/\n--flag", false},
        UrlCase{"example.org", false}, UrlCase{"", false},
        // Everything a URI may hold passes, escapes included.
        UrlCase{"https://user@example.org:8080/a-b_c.d~e/(x)?q=1&r=[2]*;s=$'+,#!", true},
        UrlCase{"https://example.org/caf%C3%A9", true},
        // What the desktop's opener must never see.
        UrlCase{"https://example.org/`id`", false}, UrlCase{"https://example.org/\"$(id)\"", false},
        UrlCase{"https://example.org/a\\b", false}, UrlCase{"https://example.org/<script>", false},
        UrlCase{"https://example.org/a|b", false}, UrlCase{"https://example.org/{x}", false},
        UrlCase{"https://example.org/caf\xC3\xA9", false},
        UrlCase{"https://example.org/\xE2\x80\xAEtxt", false},
        UrlCase{"https://example.org/%zz", false}, UrlCase{"https://example.org/%4", false}));

}  // namespace
}  // namespace Platform
