#pragma once
// The text form of the preferences file, shared by the store and its fuzz
// target. Not for direct use.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform::detail {

using PreferenceValue = std::variant<std::string, int>;
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

// Fills `values` from the file's text; the reason it is not a preferences
// file (a phrase to follow the file's name) otherwise, with `values` empty.
std::optional<std::string> ParsePreferencesText(std::string_view text, PreferenceValues& values);

// The file's text for `values`: one JSON object, keys in order.
std::string PreferencesText(const PreferenceValues& values);

}  // namespace Platform::detail
