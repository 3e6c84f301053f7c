#pragma once
// Blobs of ink from the objects of chosen layers at full size: a depth pass
// first draws their distance from the camera into "_MetaballDepthRT" with
// `WriteDepthMaterial`; then they are drawn (behind the scene's geometry),
// blurred `BlurPasses` times with growing ring offsets (1.5, 2.5, ...),
// their spread following that depth by `BlurDistance`, and composed over
// the camera image through `BlitMaterial`. A render feature beside the
// scene's RendererConfiguration.
#include <cstdint>
#include <memory>
#include <string>

#include "effects/RenderMetaballs.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/Shader.h"

namespace Arena {

class RenderMetaballsDepthPass final : public Platform::RenderPass {
public:
    RenderMetaballsDepthPass(const Platform::ShaderMaterial& writeDepthMaterial,
                             const Platform::FilterSettings& filter);

    void OnCameraSetup(Platform::RenderContext& context) override;
    void Execute(Platform::RenderContext& context) override;
    void OnCameraCleanup(Platform::RenderContext& context) override;

    // How far from the blobs, in pixels of the camera's image, the depth is
    // kept (the widest blur's reach).
    float Reach = 0.0f;
    // "_MetaballDepthRT" of this camera frame.
    Platform::RenderTargetId DepthTarget() const { return metaballDepthRT; }

    const Platform::ShaderMaterial& WriteDepthMaterial;

private:
    const Platform::FilterSettings& filter;
    Platform::RenderTargetId metaballDepthRT = Platform::CameraTarget;
};

class RenderMetaballsScreenSpacePass final : public Platform::RenderPass {
public:
    // The ring offset of the first blur; each further blur adds one.
    static constexpr float FirstOffset = 1.5f;

    RenderMetaballsScreenSpacePass(const Platform::ShaderMaterial& blitMaterial,
                                   const Platform::FilterSettings& filter,
                                   const RenderMetaballsDepthPass& depthPass);

    void OnCameraSetup(Platform::RenderContext& context) override;
    void Execute(Platform::RenderContext& context) override;
    void OnCameraCleanup(Platform::RenderContext& context) override;
    // How far, in pixels of the camera's image, that many blurs spread the blobs.
    static float ReachOf(std::int32_t blurPasses);

    const Platform::ShaderMaterial& BlitMaterial;
    Platform::ShaderMaterial BlurMaterial;
    Platform::ShaderMaterial BlitCopyDepthMaterial;
    std::int32_t BlurPasses = 1;
    float BlurDistance = 0.0f;

private:
    const Platform::FilterSettings& filter;
    const RenderMetaballsDepthPass& depthPass;
    Platform::RenderTargetId metaballRT = Platform::CameraTarget;
    Platform::RenderTargetId metaballRT2 = Platform::CameraTarget;
};

class RenderMetaballsScreenSpace : public Platform::RenderFeature {
public:
    static constexpr std::int32_t MinBlurPasses = 1;
    static constexpr std::int32_t MaxBlurPasses = 15;

    std::string PassTag = "RenderMetaballsScreenSpace";
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterOpaques;
    Platform::FilterSettings FilterSettings;
    Platform::ShaderMaterial BlitMaterial{"Effects/MetaballComposite"};
    Platform::ShaderMaterial WriteDepthMaterial{"Effects/MetaballDepth"};
    std::int32_t BlurPasses = 3;
    float BlurDistance = 0.5f;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("PassTag", PassTag);
        v.Field("Event", Event);
        v.Field("FilterSettings", FilterSettings);
        v.Field("BlitMaterial", BlitMaterial);
        v.Field("WriteDepthMaterial", WriteDepthMaterial);
        v.Field("BlurPasses", BlurPasses);
        v.Field("BlurDistance", BlurDistance);
    }
    void CheckFields(std::vector<Platform::FieldProblem>& problems) const override;
    // The depth pass, then the blob pass, both at `Event`.
    void AddRenderPasses(std::vector<Platform::RenderPass*>& passes) override;

    RenderMetaballsDepthPass* GetDepthPass() { return depthPass.get(); }
    RenderMetaballsScreenSpacePass* GetScreenSpacePass() { return screenSpacePass.get(); }

private:
    std::unique_ptr<RenderMetaballsDepthPass> depthPass;
    std::unique_ptr<RenderMetaballsScreenSpacePass> screenSpacePass;
};

}  // namespace Arena
