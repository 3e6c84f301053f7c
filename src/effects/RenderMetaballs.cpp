#include "effects/RenderMetaballs.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/assets/TypeRegistry.h"

namespace Arena {

using Platform::TextureSource;

namespace {
const Platform::Color TransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};
}

void CheckShader(std::string_view field, std::string_view shader,
                 std::vector<Platform::FieldProblem>& problems) {
    if (std::string problem = Platform::Shader::Problem(shader); !problem.empty())
        problems.push_back({fmt::format("{}.shader", field), problem});
}

RenderMetaballsPass::RenderMetaballsPass(const Platform::ShaderMaterial& blitMaterial,
                                         const RenderObjectsSettings& settings,
                                         std::int32_t downsamplingAmount)
    : BlitMaterial(blitMaterial),
      BlurMaterial(std::string(KawaseBlurShader)),
      BlitCopyDepthMaterial(std::string(BlitToDepthShader)),
      settings(settings),
      _downsamplingAmount(downsamplingAmount) {
    renderPassEvent = settings.Event;
    // One pass of four rings at "_Offsets", without the depth image.
    BlurMaterial.floats = {{"_UseOffsets", 1.0f}, {"_UseDepth", 0.0f}};
}

glm::ivec2 RenderMetaballsPass::SmallSize(int width, int height, std::int32_t downsamplingAmount) {
    // An amount of 0 would divide by zero and a camera image smaller than
    // the amount would give an empty image: both are kept in range.
    std::int32_t amount = std::clamp(downsamplingAmount, RenderMetaballs::MinDownsampling,
                                     RenderMetaballs::MaxDownsampling);
    return {std::max(width / amount, 1), std::max(height / amount, 1)};
}

void RenderMetaballsPass::OnCameraSetup(Platform::RenderContext& context) {
    renderPassEvent = settings.Event;
    Platform::RenderBackend& backend = context.Backend();
    Platform::RenderTargetDesc large = context.CameraTargetDesc();
    large.filter = Platform::TextureFilter::Bilinear;
    Platform::RenderTargetDesc small = large;
    glm::ivec2 size = SmallSize(large.width, large.height, _downsamplingAmount);
    small.width = size.x;
    small.height = size.y;
    metaballRTSmall = backend.CreateRenderTarget(small);
    metaballRTLarge = backend.CreateRenderTarget(large);
    metaballRTLarge2 = backend.CreateRenderTarget(large);
    backend.SetRenderTarget(metaballRTSmall);
}

float RenderMetaballsPass::Reach(std::int32_t downsamplingAmount) {
    // The widest tap, and a small pixel's width each side after the copy up.
    return BlurOffsets.w +
           2.0f *
               static_cast<float>(std::clamp(downsamplingAmount, RenderMetaballs::MinDownsampling,
                                             RenderMetaballs::MaxDownsampling)) +
           2.0f;
}

void RenderMetaballsPass::Execute(Platform::RenderContext& context) {
    Platform::RenderBackend& backend = context.Backend();
    // Nothing on the layers: the camera's image is left as it is.
    glm::vec4 covered = context.ScreenArea(settings.filterSettings);
    if (Platform::IsEmptyArea(covered)) return;
    // The work is limited to the blobs and what the blur reaches from
    // them; the images are cleared a reach further, so no tap reads an
    // earlier frame.
    float reach = Reach(_downsamplingAmount);
    glm::vec4 work = context.Grow(covered, reach), cleared = context.Grow(covered, 2.0f * reach);
    // 1-3. The blobs, small, behind the scene's geometry.
    backend.SetRenderTarget(metaballRTSmall);
    backend.SetScissor(cleared);
    backend.ClearRenderTarget(true, true, TransparentBlack);
    backend.SetScissor(work);
    backend.Blit(TextureSource::Scene(), metaballRTSmall, BlitCopyDepthMaterial);
    context.DrawRenderers(settings.filterSettings, nullptr);
    // 4. Up to full size.
    backend.SetRenderTarget(metaballRTLarge);
    backend.SetScissor(cleared);
    backend.ClearRenderTarget(true, true, TransparentBlack);
    backend.SetScissor(work);
    backend.Blit(TextureSource::ColorOf(metaballRTSmall), metaballRTLarge, BlitMaterial);
    // 5. One blur.
    backend.SetGlobalVector("_Offsets", BlurOffsets);
    backend.Blit(TextureSource::ColorOf(metaballRTLarge), metaballRTLarge2, BlurMaterial);
    // 6. Over the camera's image.
    backend.Blit(TextureSource::ColorOf(metaballRTLarge2), Platform::CameraTarget, BlitMaterial);
    backend.SetScissor(Platform::FullArea);
}

void RenderMetaballsPass::OnCameraCleanup(Platform::RenderContext& context) {
    Platform::RenderBackend& backend = context.Backend();
    for (Platform::RenderTargetId* id : {&metaballRTSmall, &metaballRTLarge, &metaballRTLarge2}) {
        if (*id != Platform::CameraTarget) backend.ReleaseRenderTarget(*id);
        *id = Platform::CameraTarget;
    }
}

void RenderMetaballs::CheckFields(std::vector<Platform::FieldProblem>& problems) const {
    if (downsamplingAmount < MinDownsampling || downsamplingAmount > MaxDownsampling)
        problems.push_back(
            {"downsamplingAmount", fmt::format("{} is outside {} to {}", downsamplingAmount,
                                               MinDownsampling, MaxDownsampling)});
    CheckShader("blitMaterial", blitMaterial.shader, problems);
    settings.filterSettings.Check("settings.filterSettings", problems);
}

void RenderMetaballs::AddRenderPasses(std::vector<Platform::RenderPass*>& passes) {
    if (!renderMetaballsPass)
        renderMetaballsPass =
            std::make_unique<RenderMetaballsPass>(blitMaterial, settings, downsamplingAmount);
    renderMetaballsPass->SetDownsampling(downsamplingAmount);
    passes.push_back(renderMetaballsPass.get());
}

PLATFORM_REGISTER_COMPONENT(RenderMetaballs)

}  // namespace Arena
