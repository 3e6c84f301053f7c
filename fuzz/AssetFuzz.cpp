// The JSON asset loader: one file of any kind (template, scene, level,
// configuration asset) read the way check-assets reads it. Properties: no
// input crashes, leaks, hangs or takes memory out of proportion; every fault
// is an AssetError with at least one message.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TemplateBuilder.h"

namespace {

std::filesystem::path root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    // A memory file system when there is one: rewriting a file millions of
    // times on a disk makes the file system flush it every time.
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                           ? memory
                                           : std::filesystem::temp_directory_path();
    root = base / ("arena-asset-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    Platform::Resources::SetRoot(root);
    std::atexit([] { std::filesystem::remove_all(root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(root / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Platform::Resources::Clear();
    try {
        nlohmann::json document = Platform::Resources::ReadJson("Fuzz");
        if (document.is_object() && document.contains("type")) {
            Platform::Resources::RequireAsset("Fuzz");
        } else if (Platform::TemplateBuilder::Check("Fuzz").empty() && !document.is_object()) {
            Fuzz::Fail("a file that is not an object passed the check");
        }
    } catch (const Platform::AssetError& error) {
        if (error.Problems().empty()) Fuzz::Fail("an AssetError without a message");
    }
    return 0;
}
