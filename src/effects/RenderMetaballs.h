#pragma once
// Blobs of ink from the objects of chosen layers, drawn small: they are
// drawn into an image `downsamplingAmount` times smaller each way (behind
// the scene's geometry), copied up to full size through the blit material,
// blurred once with four rings of taps, and composed over the camera image
// through the blit material, which turns the blurred coverage into ink.
// A render feature: it sits beside the scene's RendererConfiguration.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/RenderPipeline.h"
#include "platform/render/Shader.h"

namespace Arena {

// The values a metaball pass draws with: its tag, its point of the frame
// and which renderers it draws.
struct RenderObjectsSettings {
    std::string passTag = "RenderMetaballs";
    Platform::RenderPassEvent Event = Platform::RenderPassEvent::AfterOpaques;
    Platform::FilterSettings filterSettings;

    void VisitFields(Platform::FieldVisitor& v) {
        v.Field("passTag", passTag);
        v.Field("Event", Event);
        v.Field("filterSettings", filterSettings);
    }
};

class RenderMetaballsPass final : public Platform::RenderPass {
public:
    // The shader names the pass's own materials are made on.
    static constexpr std::string_view KawaseBlurShader = "Hidden/KawaseBlur";
    static constexpr std::string_view BlitToDepthShader = "Hidden/BlitToDepth";
    // The tap distances of the one blur, in pixels of the full-size image.
    static constexpr glm::vec4 BlurOffsets{1.5f, 2.0f, 2.5f, 3.0f};

    RenderMetaballsPass(const Platform::ShaderMaterial& blitMaterial,
                        const RenderObjectsSettings& settings, std::int32_t downsamplingAmount);

    void OnCameraSetup(Platform::RenderContext& context) override;
    void Execute(Platform::RenderContext& context) override;
    void OnCameraCleanup(Platform::RenderContext& context) override;

    // The size of the small image for a camera image of width x height:
    // integer division by the amount (1 to 16), at least one pixel.
    static glm::ivec2 SmallSize(int width, int height, std::int32_t downsamplingAmount);
    void SetDownsampling(std::int32_t amount) { _downsamplingAmount = amount; }
    // How far, in pixels of the camera's image, the blur and the copy up
    // spread the blobs.
    static float Reach(std::int32_t downsamplingAmount);

    const Platform::ShaderMaterial& BlitMaterial;
    Platform::ShaderMaterial BlurMaterial;
    Platform::ShaderMaterial BlitCopyDepthMaterial;

private:
    const RenderObjectsSettings& settings;
    std::int32_t _downsamplingAmount;
    Platform::RenderTargetId metaballRTSmall = Platform::CameraTarget;
    Platform::RenderTargetId metaballRTLarge = Platform::CameraTarget;
    Platform::RenderTargetId metaballRTLarge2 = Platform::CameraTarget;
};

class RenderMetaballs : public Platform::RenderFeature {
public:
    static constexpr std::int32_t MinDownsampling = 1;
    static constexpr std::int32_t MaxDownsampling = 16;

    Platform::ShaderMaterial blitMaterial{"Effects/MetaballComposite"};
    RenderObjectsSettings settings;
    std::int32_t downsamplingAmount = 4;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("blitMaterial", blitMaterial);
        v.Field("settings", settings);
        v.Field("downsamplingAmount", downsamplingAmount);
    }
    void CheckFields(std::vector<Platform::FieldProblem>& problems) const override;
    void AddRenderPasses(std::vector<Platform::RenderPass*>& passes) override;

    // Made when first added to a frame; it reads the feature's values then.
    RenderMetaballsPass* GetPass() { return renderMetaballsPass.get(); }

private:
    std::unique_ptr<RenderMetaballsPass> renderMetaballsPass;
};

// The problems of a pass material's shader ("blitMaterial.shader: ...").
void CheckShader(std::string_view field, std::string_view shader,
                 std::vector<Platform::FieldProblem>& problems);

}  // namespace Arena
