/*
 * Draws the objects of the chosen layers as blurred blobs over the camera's image, in two passes
 * that the feature makes once and adds in a fixed order. The depth pass fills an image of its own;
 * the second pass draws the blobs, blurs them between two images while reading that depth, and
 * composes the result. Each pass makes its images in setup, uses them in Execute and releases them
 * in cleanup. Both measure the area covered by the same filter settings and do nothing when it is
 * empty.
 */
#include "effects/RenderMetaballsScreenSpace.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/assets/TypeRegistry.h"

namespace Arena {

using Platform::TextureSource;

namespace {
const Platform::Color TransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};
}

RenderMetaballsDepthPass::RenderMetaballsDepthPass(
    const Platform::ShaderMaterial& writeDepthMaterial, const Platform::FilterSettings& filter)
    : WriteDepthMaterial(writeDepthMaterial), filter(filter) {}

void RenderMetaballsDepthPass::OnCameraSetup(Platform::RenderContext& context) {
    // The image lasts for one camera frame, so the blob pass asks DepthTarget() while it executes
    // instead of keeping the id.
    metaballDepthRT = context.Backend().CreateRenderTarget(context.CameraTargetDesc());
}

void RenderMetaballsDepthPass::Execute(Platform::RenderContext& context) {
    Platform::RenderBackend& backend = context.Backend();
    glm::vec4 covered = context.ScreenArea(filter);
    if (Platform::IsEmptyArea(covered)) return;
    // The blur reads the depth within its reach of the blobs.
    backend.SetRenderTarget(metaballDepthRT);
    // Set before the clear, which it limits too. A blurred pixel can lie a full reach from the
    // blobs and read another reach further, hence twice the distance.
    backend.SetScissor(context.Grow(covered, 2.0f * Reach));
    backend.ClearRenderTarget(true, true, TransparentBlack);
    context.DrawRenderers(filter, &WriteDepthMaterial);
    backend.SetScissor(Platform::FullArea);
}

void RenderMetaballsDepthPass::OnCameraCleanup(Platform::RenderContext& context) {
    // CameraTarget stands for no image here: the camera's own target is never released, and a
    // second cleanup does nothing.
    if (metaballDepthRT != Platform::CameraTarget)
        context.Backend().ReleaseRenderTarget(metaballDepthRT);
    metaballDepthRT = Platform::CameraTarget;
}

RenderMetaballsScreenSpacePass::RenderMetaballsScreenSpacePass(
    const Platform::ShaderMaterial& blitMaterial, const Platform::FilterSettings& filter,
    const RenderMetaballsDepthPass& depthPass)
    : BlitMaterial(blitMaterial),
      BlurMaterial(std::string(RenderMetaballsPass::KawaseBlurShader)),
      BlitCopyDepthMaterial(std::string(RenderMetaballsPass::BlitToDepthShader)),
      filter(filter),
      depthPass(depthPass) {
    // One ring at "_Offset" per blur, its spread following the depth image.
    BlurMaterial.floats = {{"_UseOffsets", 0.0f}, {"_UseDepth", 1.0f}};
}

void RenderMetaballsScreenSpacePass::OnCameraSetup(Platform::RenderContext& context) {
    Platform::RenderTargetDesc desc = context.CameraTargetDesc();
    desc.filter = Platform::TextureFilter::Bilinear;
    metaballRT = context.Backend().CreateRenderTarget(desc);
    metaballRT2 = context.Backend().CreateRenderTarget(desc);
    context.Backend().SetRenderTarget(metaballRT);
}

float RenderMetaballsScreenSpacePass::ReachOf(std::int32_t blurPasses) {
    // Each blur spreads by its offset, three times that where the depth
    // image asks for the widest spread.
    float offsets = 0.0f;
    // Three blurs add 1.5 + 2.5 + 3.5 = 7.5, which gives 3 * 7.5 + 2 = 24.5 pixels. A count below
    // 1 is taken as 1, as in Execute, and gives 6.5.
    for (std::int32_t k = 0; k < std::max(blurPasses, 1); ++k)
        offsets += FirstOffset + static_cast<float>(k);
    return 3.0f * offsets + 2.0f;
}

void RenderMetaballsScreenSpacePass::Execute(Platform::RenderContext& context) {
    Platform::RenderBackend& backend = context.Backend();
    // Nothing on the layers: the camera's image is left as it is.
    glm::vec4 covered = context.ScreenArea(filter);
    if (Platform::IsEmptyArea(covered)) return;
    // The work is limited to the blobs and the blurs' reach from them; the
    // images are cleared a reach further, so no tap reads an earlier frame.
    float reach = ReachOf(BlurPasses);
    glm::vec4 work = context.Grow(covered, reach);
    // 1. The blobs behind the scene's geometry.
    backend.SetRenderTarget(metaballRT2);
    backend.SetScissor(context.Grow(covered, 2.0f * reach));
    backend.ClearRenderTarget(true, true, TransparentBlack);
    backend.SetRenderTarget(metaballRT);
    backend.ClearRenderTarget(true, true, TransparentBlack);
    // Drawing stays within one reach while the clears went out to two: with three blurs, 24.5 and
    // 49 pixels around the blobs.
    backend.SetScissor(work);
    // The scene's depth has to be in the image before the blobs are drawn, or blobs behind
    // geometry would show.
    backend.Blit(TextureSource::Scene(), metaballRT, BlitCopyDepthMaterial);
    context.DrawRenderers(filter, nullptr);
    // 2. What the blur reads besides the image.
    backend.SetGlobalTexture("_BlurDepthTex", TextureSource::ColorOf(depthPass.DepthTarget()));
    backend.SetGlobalFloat("_BlurDistance", BlurDistance);
    // 3. The blurs, back and forth between the two images.
    Platform::RenderTargetId current = metaballRT, other = metaballRT2;
    for (std::int32_t k = 0; k < std::max(BlurPasses, 1); ++k) {
        // Three blurs write metaballRT2, metaballRT and metaballRT2 again. The swap leaves
        // `current` on the image just written, so the last step works for odd and even counts.
        backend.SetGlobalFloat("_Offset", FirstOffset + static_cast<float>(k));
        backend.Blit(TextureSource::ColorOf(current), other, BlurMaterial);
        std::swap(current, other);
    }
    // 4. The image written last, over the camera's image.
    backend.Blit(TextureSource::ColorOf(current), Platform::CameraTarget, BlitMaterial);
    backend.SetScissor(Platform::FullArea);
}

void RenderMetaballsScreenSpacePass::OnCameraCleanup(Platform::RenderContext& context) {
    for (Platform::RenderTargetId* id : {&metaballRT, &metaballRT2}) {
        if (*id != Platform::CameraTarget) context.Backend().ReleaseRenderTarget(*id);
        *id = Platform::CameraTarget;
    }
}

void RenderMetaballsScreenSpace::CheckFields(std::vector<Platform::FieldProblem>& problems) const {
    if (BlurPasses < MinBlurPasses || BlurPasses > MaxBlurPasses)
        problems.push_back({"BlurPasses", fmt::format("{} is outside {} to {}", BlurPasses,
                                                      MinBlurPasses, MaxBlurPasses)});
    // Written as a negated range so that NaN, which fails both comparisons, is reported as well.
    if (!(BlurDistance >= 0.0f && BlurDistance <= 1.0f))
        problems.push_back({"BlurDistance", fmt::format("{} is outside 0 to 1", BlurDistance)});
    CheckShader("BlitMaterial", BlitMaterial.shader, problems);
    CheckShader("WriteDepthMaterial", WriteDepthMaterial.shader, problems);
    FilterSettings.Check("FilterSettings", problems);
}

void RenderMetaballsScreenSpace::AddRenderPasses(std::vector<Platform::RenderPass*>& passes) {
    // The passes hold references to this feature's materials and filter settings, and the second
    // one to the first, so none of these may go away while the passes are in use.
    if (!depthPass) {
        depthPass = std::make_unique<RenderMetaballsDepthPass>(WriteDepthMaterial, FilterSettings);
        screenSpacePass = std::make_unique<RenderMetaballsScreenSpacePass>(
            BlitMaterial, FilterSettings, *depthPass);
    }
    depthPass->renderPassEvent = Event;
    screenSpacePass->renderPassEvent = Event;
    // These values are copies, refreshed on each call so that a change reaches passes that already
    // exist. The depth reach must come from the same blur count.
    screenSpacePass->BlurPasses = BlurPasses;
    screenSpacePass->BlurDistance = BlurDistance;
    depthPass->Reach = RenderMetaballsScreenSpacePass::ReachOf(BlurPasses);
    passes.push_back(depthPass.get());
    passes.push_back(screenSpacePass.get());
}

PLATFORM_REGISTER_COMPONENT(RenderMetaballsScreenSpace)

}  // namespace Arena
