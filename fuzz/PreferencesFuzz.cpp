// The preferences file's text. Properties: no input crashes, leaks, hangs or
// takes memory out of proportion; what reads writes back to a text that
// reads the same values.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/services/detail/PreferencesText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Platform::detail::PreferenceValues;
    PreferenceValues values;
    if (Platform::detail::ParsePreferencesText(Fuzz::Text(data, size), values)) {
        if (!values.empty()) Fuzz::Fail("a refused file left values behind");
        return 0;
    }
    const std::string written = Platform::detail::PreferencesText(values);
    PreferenceValues again;
    if (auto error = Platform::detail::ParsePreferencesText(written, again))
        Fuzz::Fail("the store's own text does not read back: " + *error);
    if (again != values) Fuzz::Fail("values changed on their way back");
    return 0;
}
