#include "platform/system/Url.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/Log.h"

namespace Platform {
namespace {

// Enough for any session; the oldest go first beyond it.
constexpr std::size_t MaxRecordedUrls = 256;

struct UrlState {
    UrlMode mode = UrlMode::Record;
    std::vector<std::string> recorded;
};

UrlState& GetState() {
    static UrlState state;
    return state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// RFC 3986's unreserved and reserved characters ('%' is handled apart).
bool IsUriCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return false;
    if (std::isalnum(u)) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // The host: up to the first '/', '?' or '#'; it must not be empty.
    std::size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty()) return false;
    // Only the characters a URI may hold, and '%' only as an escape: the
    // address goes to the desktop's opener, and quotes, backquotes, angle
    // brackets, backslashes, control or non-ASCII bytes have no business in
    // a link (a non-ASCII address must come percent-encoded).
    for (std::size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (c == '%') {
            if (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))
                return false;
            i += 2;
        } else if (!IsUriCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("system",
                   "[{}] OpenUrl: only http:// and https:// addresses with a host are opened", url);
        return false;
    }
    UrlState& s = GetState();
    if (s.recorded.size() >= MaxRecordedUrls) s.recorded.erase(s.recorded.begin());
    s.recorded.emplace_back(url);
    if (s.mode == UrlMode::Record) return true;
    std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Error("system", "[{}] OpenUrl: the system could not open the address: {}", url,
                   SDL_GetError());
        return false;
    }
    return true;
}

void SetUrlMode(UrlMode mode) {
    GetState().mode = mode;
}
UrlMode GetUrlMode() {
    return GetState().mode;
}
const std::vector<std::string>& RecordedUrls() {
    return GetState().recorded;
}
void ClearRecordedUrls() {
    GetState().recorded.clear();
}

}  // namespace Platform
