#pragma once
// Render passes added to the camera's frame.
//
// A scene chooses them with a RendererConfiguration: the object carrying it
// carries the render features too (components deriving RenderFeature, in
// the order they run), and the configuration says which layers the camera's
// own draws leave to the features:
//
//     {"name": "Renderer", "components": [
//         {"type": "RendererConfiguration", "HiddenLayers": [13]},
//         {"type": "RenderMetaballsScreenSpace", ...}]}
//
// Every frame the scene renderer asks each enabled feature for its passes,
// calls OnCameraSetup on all of them, runs each at its point of the frame
// (RenderPassEvent; passes at one point in the order they were added), and
// calls OnCameraCleanup on all of them before the frame ends. After each
// pass the camera's image is the target again and no override material is
// left set.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/render/RenderBackend.h"
#include "platform/scene/Component.h"

namespace Platform {

// The points of the camera's frame a pass may run at.
enum class RenderPassEvent {
    BeforeOpaques = 0,       // after the clear
    AfterOpaques = 1,        // opaque meshes drawn
    BeforeTransparents = 2,  // paint and blob shadows drawn too
    AfterTransparents = 3,   // everything of the scene drawn
};
std::span<const EnumName> EnumNames(RenderPassEvent);

// Which of the two draw queues: opaque meshes, or transparent meshes and
// particles (drawn back to front).
enum class RenderQueueType { Opaque = 0, Transparent = 1 };
std::span<const EnumName> EnumNames(RenderQueueType);

// The names of the shader passes our renderer draws with: meshes are lit,
// particles unlit.
inline constexpr std::string_view LitPassName = "Lit";
inline constexpr std::string_view UnlitPassName = "Unlit";

// Which renderers a pass draws.
struct FilterSettings {
    RenderQueueType Queue = RenderQueueType::Opaque;
    // The layers drawn (0 to 31).
    std::vector<std::int32_t> Layers;
    // Shader pass names drawn; none means every pass of ours ("Lit", "Unlit").
    std::vector<std::string> PassNames;

    void VisitFields(FieldVisitor& v) {
        v.Field("Queue", Queue);
        v.Field("Layers", Layers);
        v.Field("PassNames", PassNames);
    }
    // A bit per layer drawn.
    std::uint32_t LayerMask() const;
    // Whether a renderer drawn by the pass `passName` is drawn.
    bool DrawsPass(std::string_view passName) const;
    // Problems of the values ("Layers[2]: 40 is not a layer (0 to 31)").
    void Check(std::string_view prefix, std::vector<FieldProblem>& problems) const;
};

// What a pass may do with the frame it runs in.
class RenderContext {
public:
    virtual ~RenderContext() = default;
    virtual RenderBackend& Backend() = 0;
    virtual const FrameView& View() const = 0;
    // The description of the camera's image: its size, with depth.
    RenderTargetDesc CameraTargetDesc() const;
    // Draws this frame's renderers that pass `filter` into the current
    // target, sorted the camera's way (transparent ones back to front), with
    // `overrideMaterial` in place of their own when given.
    virtual void DrawRenderers(const FilterSettings& filter,
                               const ShaderMaterial* overrideMaterial) = 0;
    // The area of the camera's image (see FullArea) the renderers passing
    // `filter` cover this frame, EmptyArea when none: a pass may skip its
    // work or limit it to there.
    virtual glm::vec4 ScreenArea(const FilterSettings& filter) = 0;
    // `area` grown by `pixels` of the camera's image each way, within it.
    glm::vec4 Grow(const glm::vec4& area, float pixels) const;
};

class RenderPass {
public:
    virtual ~RenderPass() = default;
    RenderPassEvent renderPassEvent = RenderPassEvent::AfterOpaques;

    // Once per camera frame before any pass runs: take targets.
    virtual void OnCameraSetup(RenderContext& context) { (void)context; }
    virtual void Execute(RenderContext& context) = 0;
    // Once per camera frame after every pass ran: release the targets.
    virtual void OnCameraCleanup(RenderContext& context) { (void)context; }
};

// A component beside a RendererConfiguration that adds passes to the frame.
class RenderFeature : public Component {
public:
    // Appends this feature's passes, in the order they run at one point.
    virtual void AddRenderPasses(std::vector<RenderPass*>& passes) = 0;
};

class RendererConfiguration : public Component {
public:
    // Layers the camera's own draws leave out (features draw them).
    std::vector<std::int32_t> HiddenLayers;

    void VisitFields(FieldVisitor& v) override { v.Field("HiddenLayers", HiddenLayers); }
    void CheckFields(std::vector<FieldProblem>& problems) const override;

    // Whether the camera's own draws include objects of `layer`.
    bool CameraDrawsLayer(int layer) const;
    // Appends the passes of the enabled features on this object.
    void CollectPasses(std::vector<RenderPass*>& passes) const;
};

}  // namespace Platform
