/*
 * Checks an image's sprite name against a fixed list of built-in names. CheckFields reports an
 * unknown name as a field problem, while OnCreate logs it with the object's path. Neither changes
 * the sprite, and an empty name passes both.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

namespace {
// CheckFields builds its list of names from this array, but OnCreate's message spells them out by
// hand, so a change here has to be repeated there.
constexpr std::array<std::string_view, 14> SpriteNames{
    "rect",     "circle",     "coin",         "gear",          "hand",  "arrow-left", "arrow-right",
    "arrow-up", "arrow-down", "vibration-on", "vibration-off", "check", "sound-on",   "sound-off"};
}  // namespace

// The span points at static storage, so it stays valid for the whole run.
std::span<const std::string_view> Image::Sprites() {
    return SpriteNames;
}

void Image::CheckFields(std::vector<FieldProblem>& problems) const {
    if (sprite.empty()) return;
    if (std::find(SpriteNames.begin(), SpriteNames.end(), sprite) == SpriteNames.end()) {
        std::string names;
        for (std::string_view n : SpriteNames)
            names += (names.empty() ? "" : ", ") + std::string(n);
        problems.push_back({"sprite", "unknown sprite \"" + sprite + "\" (" + names + ")"});
    }
}

void Image::OnCreate() {
    if (sprite.empty()) return;
    if (std::find(SpriteNames.begin(), SpriteNames.end(), sprite) == SpriteNames.end())
        Log::Error(
            "ui",
            "[{}] Image.sprite: unknown sprite \"{}\" (use one of rect, circle, coin, gear, hand, "
            "arrow-left, arrow-right, arrow-up, arrow-down, vibration-on, vibration-off, check, "
            "sound-on, sound-off); "
            "drawn "
            "as a rectangle",
            GetSceneObject().Path(), sprite);
}

PLATFORM_REGISTER_COMPONENT(Image)

}  // namespace Platform
