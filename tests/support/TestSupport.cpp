/*
 * Each fixture ties a change to an object's lifetime: the constructor adds a log listener, creates
 * a folder or switches the assets root, and the destructor undoes it.
 */
#include "support/TestSupport.h"

#include <random>

namespace TestSupport {

LogCapture::LogCapture() {
    // The listener holds a raw `this`, so the destructor has to remove it by `id` before the
    // vectors go.
    id = Platform::Log::AddListener(
        [this](Platform::Log::Level level, std::string_view module, std::string_view text) {
            std::string line = std::string(module) + ": " + std::string(text);
            lines.push_back(line);
            if (level == Platform::Log::Level::Error) {
                errors.push_back(line);
                errorTexts.emplace_back(text);
            }
        });
}

LogCapture::~LogCapture() {
    Platform::Log::RemoveListener(id);
}

// Searches the "module: text" form, so a match may lie in the module name.
bool LogCapture::HasErrorContaining(std::string_view text) const {
    for (const auto& e : errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

TempDir::TempDir() {
    std::random_device device;
    path = std::filesystem::temp_directory_path() / ("arena-test-" + std::to_string(device()));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // With an error code a failed removal doesn't throw, which would terminate the program from a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // path is returned.
    std::ofstream(file) << text;
    return file;
}

ScopedAssetsRoot::ScopedAssetsRoot(const std::filesystem::path& root)
    : previous(Platform::Resources::Root()) {
    Platform::Resources::SetRoot(root);
}

// Nested overrides must end in reverse order, or an outdated root is restored.
ScopedAssetsRoot::~ScopedAssetsRoot() {
    Platform::Resources::SetRoot(previous);
}

}  // namespace TestSupport
