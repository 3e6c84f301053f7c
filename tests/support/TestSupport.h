#pragma once
// Small fixtures shared by every test binary.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"

namespace TestSupport {

// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "module: text" of every error / of every line.
    const std::vector<std::string>& Errors() const { return errors; }
    const std::vector<std::string>& Lines() const { return lines; }
    // The text of every error, without its module.
    const std::vector<std::string>& ErrorTexts() const { return errorTexts; }
    bool HasErrorContaining(std::string_view text) const;

private:
    int id;
    std::vector<std::string> errors;
    std::vector<std::string> errorTexts;
    std::vector<std::string> lines;
};

// The same capture, with the errors' texts as the member `errors` (the
// spelling many tests use).
class ErrorCapture : public LogCapture {
public:
    const std::vector<std::string>& errors = ErrorTexts();
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Writes `text` to `relative` (creating folders) and returns the full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path;
};

// Points Resources at another assets folder for the life of the object.
class ScopedAssetsRoot {
public:
    explicit ScopedAssetsRoot(const std::filesystem::path& root);
    ~ScopedAssetsRoot();

private:
    std::filesystem::path previous;
};

}  // namespace TestSupport
