#pragma once
// An asset loaded by path from assets/ (configuration, item kinds, ...).
// Loaded once and kept for the whole process, so a T* to an asset stays
// valid across scene reloads.
#include <string>

#include "platform/assets/FieldVisitor.h"
#include "platform/core/Object.h"

namespace Platform {

class Asset : public Object {
public:
    // The path it was loaded from, without ".json" ("Config/GameConfig").
    const std::string& Path() const { return path; }
    virtual void VisitFields(FieldVisitor& visitor) { (void)visitor; }
    // Called once after every field was read; a place for derived values.
    // Throwing AssetError fails the load (a file the fields name is missing).
    virtual void OnLoaded() {}

private:
    friend class Resources;
    std::string path;
};

}  // namespace Platform
