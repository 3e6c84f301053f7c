#include "platform/ui/Text.h"

#include <array>
#include <optional>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {
namespace {
constexpr std::array<std::string_view, 9> AlignmentNames{
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

std::optional<TextAlignment> ParseAlignment(std::string_view name) {
    for (std::size_t i = 0; i < AlignmentNames.size(); ++i)
        if (AlignmentNames[i] == name) return static_cast<TextAlignment>(i);
    return std::nullopt;
}
}  // namespace

void Text::OnCreate() {
    if (!ParseAlignment(alignment))
        Log::Error("ui", "[{}] Text.alignment: unknown alignment \"{}\" (UpperLeft ... LowerRight); using MiddleCenter",
                   GetSceneObject().Path(), alignment);
}

TextAlignment Text::Alignment() const { return ParseAlignment(alignment).value_or(TextAlignment::MiddleCenter); }

glm::vec2 Text::AlignmentFactors() const {
    auto index = static_cast<int>(Alignment());
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

PLATFORM_REGISTER_COMPONENT(Text)

}  // namespace Platform
