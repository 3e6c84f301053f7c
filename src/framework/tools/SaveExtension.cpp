#include "framework/tools/SaveExtension.h"

#include "platform/core/Log.h"
#include "platform/services/Base64.h"
#include "platform/services/Preferences.h"

namespace Vantor::Extensions {

void SaveExtension::StoreBytes(const std::vector<std::uint8_t>& bytes, std::string_view key) {
    Platform::Preferences::SetString(key, Platform::Base64::Encode(bytes));
}

SaveExtension::LoadResult SaveExtension::ReadBytes(std::string_view key,
                                                   std::vector<std::uint8_t>& bytes,
                                                   std::string& fault) {
    if (!Platform::Preferences::HasKey(key)) return LoadResult::Missing;
    if (!Platform::Preferences::HasString(key)) {
        fault = fmt::format("it holds the integer {}, not Base64 text",
                            Platform::Preferences::GetInt(key));
        return LoadResult::Damaged;
    }
    try {
        bytes = Platform::Base64::Decode(Platform::Preferences::GetString(key));
    } catch (const Platform::Base64Error& error) {
        fault = std::string("not Base64: ") + error.what();
        return LoadResult::Damaged;
    }
    return LoadResult::Loaded;
}

std::string SaveExtension::AsideKeyFor(std::string_view key) {
    const std::string base = std::string(key) + ".damaged";
    for (int n = 1;; ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        // The same text kept aside earlier (the game was started again before
        // any save) is not copied a second time.
        if (!Platform::Preferences::HasKey(candidate) ||
            Platform::Preferences::SameValue(candidate, key))
            return candidate;
    }
}

std::string SaveExtension::KeepAside(std::string_view key, std::string_view fault) {
    std::string aside = AsideKeyFor(key);
    // Copied whatever it holds: an integer where text belongs is kept as
    // the integer, not as the empty text GetString would give.
    Platform::Preferences::CopyKey(key, aside);
    Platform::Log::Error(
        "framework",
        "the stored record \"{}\" cannot be read ({}); it is kept under \"{}\" and the "
        "game starts from defaults",
        key, fault, aside);
    return aside;
}

}  // namespace Vantor::Extensions
