#pragma once
// Opening a web address in the player's browser (the settings screen's
// link button).
//
// Only http and https addresses are opened; anything else (file:, a custom
// scheme, a bare path) is refused with an error in the log, because a link
// set in content must never be able to run or open local things.
//
// The host decides whether an accepted address really launches the browser
// (the window host) or is only recorded (the headless host, tests): the
// default is to record, so nothing launches a browser unless asked to.
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class UrlMode {
    Record,  // keep the request in RecordedUrls(); no browser opens
    Launch,  // hand the address to SDL_OpenURL
};

// Whether `url` is an address OpenUrl accepts: http:// or https:// (any
// letter case), a host, and nothing but the characters a URI may hold
// (letters, digits, -._~:/?#[]@!$&'()*+,;= and %XX escapes): no spaces,
// quotes, backquotes, backslashes, control or raw non-ASCII bytes.
bool IsOpenableUrl(std::string_view url);

// Opens (or records) `url`. False when the address is refused or the
// system could not open it; the reason is logged.
bool OpenUrl(std::string_view url);

void SetUrlMode(UrlMode mode);
UrlMode GetUrlMode();
// The accepted addresses, oldest first (in either mode).
const std::vector<std::string>& RecordedUrls();
void ClearRecordedUrls();

}  // namespace Platform
