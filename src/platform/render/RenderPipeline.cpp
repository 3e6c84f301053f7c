/*
 * Holds the parts of the render pass setup that need no backend: names for the enums, the tests
 * and checks of a pass's filter, sizes and areas derived from the camera's view, and the
 * configuration's choice of layers and passes. The checks only report bad values; LayerMask
 * separately skips layers out of range, so a filter with problems can still be used.
 */
#include "platform/render/RenderPipeline.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

// The argument only selects the overload. The table is static because the returned span points
// into it.
std::span<const EnumName> EnumNames(RenderPassEvent) {
    static constexpr EnumName names[] = {{0, "BeforeOpaques"},
                                         {1, "AfterOpaques"},
                                         {2, "BeforeTransparents"},
                                         {3, "AfterTransparents"}};
    return names;
}

std::span<const EnumName> EnumNames(RenderQueueType) {
    static constexpr EnumName names[] = {{0, "Opaque"}, {1, "Transparent"}};
    return names;
}

std::uint32_t FilterSettings::LayerMask() const {
    std::uint32_t mask = 0;
    // Layers 0 and 13 give 0x2001. A layer outside 0 to 31 is skipped, since shifting by it would
    // be undefined, and a repeated one changes nothing.
    for (std::int32_t layer : Layers)
        if (layer >= 0 && layer < 32) mask |= 1u << layer;
    return mask;
}

bool FilterSettings::DrawsPass(std::string_view passName) const {
    if (PassNames.empty()) return passName == LitPassName || passName == UnlitPassName;
    return std::find(PassNames.begin(), PassNames.end(), passName) != PassNames.end();
}

void FilterSettings::Check(std::string_view prefix, std::vector<FieldProblem>& problems) const {
    for (std::size_t i = 0; i < Layers.size(); ++i)
        if (Layers[i] < 0 || Layers[i] > 31)
            problems.push_back({fmt::format("{}.Layers[{}]", prefix, i),
                                fmt::format("{} is not a layer (0 to 31)", Layers[i])});
    // Unlike an empty PassNames, which stands for both known passes, an empty layer list gives a
    // mask of 0.
    if (Layers.empty())
        problems.push_back({fmt::format("{}.Layers", prefix), "no layer: the pass draws nothing"});
    for (std::size_t i = 0; i < PassNames.size(); ++i)
        if (PassNames[i] != LitPassName && PassNames[i] != UnlitPassName)
            problems.push_back({fmt::format("{}.PassNames[{}]", prefix, i),
                                fmt::format("unknown shader pass \"{}\" (\"{}\" or \"{}\")",
                                            PassNames[i], LitPassName, UnlitPassName)});
}

RenderTargetDesc RenderContext::CameraTargetDesc() const {
    RenderTargetDesc desc;
    desc.width = View().width;
    desc.height = View().height;
    desc.depth = true;
    desc.filter = TextureFilter::Bilinear;
    return desc;
}

glm::vec4 RenderContext::Grow(const glm::vec4& area, float pixels) const {
    if (IsEmptyArea(area)) return area;
    glm::vec2 margin(pixels / static_cast<float>(std::max(View().width, 1)),
                     pixels / static_cast<float>(std::max(View().height, 1)));
    return glm::clamp(area + glm::vec4(-margin, margin), glm::vec4(0.0f), glm::vec4(1.0f));
}

void RendererConfiguration::CheckFields(std::vector<FieldProblem>& problems) const {
    for (std::size_t i = 0; i < HiddenLayers.size(); ++i)
        if (HiddenLayers[i] < 0 || HiddenLayers[i] > 31)
            problems.push_back({fmt::format("HiddenLayers[{}]", i),
                                fmt::format("{} is not a layer (0 to 31)", HiddenLayers[i])});
}

// An empty list hides nothing, so the camera then draws all layers.
bool RendererConfiguration::CameraDrawsLayer(int layer) const {
    return std::find(HiddenLayers.begin(), HiddenLayers.end(), layer) == HiddenLayers.end();
}

// Component order on the object becomes pass order. The list is appended to, not cleared, and
// disabled features add nothing.
void RendererConfiguration::CollectPasses(std::vector<RenderPass*>& passes) const {
    for (const auto& component : GetSceneObject().Components())
        if (auto* feature = dynamic_cast<RenderFeature*>(component.get());
            feature && feature->IsActiveAndEnabled())
            feature->AddRenderPasses(passes);
}

PLATFORM_REGISTER_COMPONENT(RendererConfiguration)

}  // namespace Platform
