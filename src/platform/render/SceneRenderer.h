#pragma once
// Turns a scene into render commands for one frame: the active camera's
// view, every visible renderer with its material's colours, paint surfaces,
// blob shadows under characters, and particles as billboards, in an order
// that blends correctly (opaque, then paint and shadows, then transparent
// meshes and particles back to front).
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/RenderPipeline.h"

namespace Platform {

class Camera;
class Material;
class MeshFilter;
class MeshRenderer;
class PaintSurface;
class ParticleEffect;
class ParticleRenderer;
class Scene;
class SceneObject;
class SkinnedMeshRenderer;

class SceneRenderer {
public:
    // The camera a frame is seen through: the first enabled Camera on an
    // active object, in enumeration order; nullptr when there is none.
    static Camera* FindActiveCamera(const Scene& scene);

    // View and projection of `camera` for a drawable of width x height
    // pixels (perspective from fieldOfView and the aspect, left-handed).
    static FrameView ViewOf(const Camera& camera, int width, int height);

    // The shading values of a material for a mesh: "_MainColor", "_TopColor"
    // on upward faces, "_Saturation". "_Tint" does not multiply the colour:
    // the team colouring writes the team colour into both, and the product
    // would show every team darker than its colour.
    static MeshDraw ShadeOf(const Material& material);

    // The level of detail for a round shape of `radius` metres centred at
    // `centre`: the coarsest whose outline stays within 0.45 of a pixel of the
    // true curve on screen, so only what is a few pixels across gets coarser.
    static MeshDetail DetailFor(const FrameView& view, const glm::vec3& centre, float radius);
    // The same for a primitive placed by `model`, by its own radii: across
    // its axis for the segments, along its rounded ends for the rings (a
    // thin limb coarsens before a ball as long as it). Full for shapes that
    // are the same at every level.
    static MeshDetail DetailFor(const FrameView& view, PrimitiveMesh mesh, const glm::mat4& model);

    // Off: every character part is drawn at full detail (for comparisons).
    bool levelOfDetail = true;

    // Issues the frame to `backend`. Without a camera the frame is cleared
    // to dark grey (and a warning is logged once per scene).
    void Render(Scene& scene, RenderBackend& backend, int width, int height);

private:
    // Gathers this frame's visible renderers, surfaces and effects in one
    // walk of the scene, into buffers kept between frames.
    void Collect(const SceneObject& object);
    // Issues the collected MeshFilters whose opacity is `transparent`.
    void SubmitMeshFilters(RenderBackend& backend, bool transparent) const;

    struct Sorted {
        float depth;
        std::uint32_t order;  // submission order: equal depths keep it
        MeshDraw draw;
    };
    struct BillboardKey {
        float depth;
        std::uint32_t index;
    };
    // Orders the frame's opaque draws by mesh and detail (a counting sort,
    // stable), so each run goes to the backend as one batch.
    void SortOpaque();
    // A character's parts, each at the detail its size on screen allows, and
    // its shadow.
    void AddCharacter(SkinnedMeshRenderer& r, const FrameView& view);
    // Keeps a draw for the opaque batches or, when see-through, for sorting.
    void Submit(MeshDraw draw, PrimitiveMesh mesh, MeshDetail detail, const glm::mat4& model,
                const FrameView& view);

    std::vector<Sorted> transparent;
    std::vector<MeshDraw> opaque, sortedOpaque;
    std::vector<BlobShadow> shadows;
    std::vector<Billboard> billboards, sortedBillboards;
    std::vector<BillboardKey> billboardKeys;
    std::vector<MeshRenderer*> meshes;
    std::vector<MeshFilter*> meshFilters;
    std::vector<SkinnedMeshRenderer*> skinned;
    std::vector<PaintSurface*> surfaces;
    std::vector<ParticleEffect*> effects;
    const Scene* warnedScene = nullptr;

    // --- Render passes (SceneRendererPasses.cpp) ---
    // What a pass sees of the frame being drawn.
    class PassContext final : public RenderContext {
    public:
        SceneRenderer* owner = nullptr;
        RenderBackend* backend = nullptr;
        FrameView view;
        RenderBackend& Backend() override { return *backend; }
        const FrameView& View() const override { return view; }
        void DrawRenderers(const FilterSettings& filter,
                           const ShaderMaterial* overrideMaterial) override;
        glm::vec4 ScreenArea(const FilterSettings& filter) override;
    };
    // The configuration's passes, set up for this camera frame.
    void SetUpPasses(RenderBackend& backend, const FrameView& view);
    // Runs the passes of one point of the frame.
    void RunPasses(RenderPassEvent point);
    // Releases what the passes took, at the end of the camera frame.
    void CleanUpPasses();
    // Whether the camera's own draws include the object of `renderer`.
    bool CameraDraws(const Component& renderer) const;
    // Draws an effect that has a ParticleRenderer with a shader, and says
    // so; false leaves it to the billboards.
    bool DrawShadedEffect(const ParticleEffect& effect, RenderBackend& backend) const;
    void DrawFiltered(const FilterSettings& filter, const ShaderMaterial* overrideMaterial);
    glm::vec4 AreaOf(const FilterSettings& filter) const;

    RendererConfiguration* configuration = nullptr;
    std::vector<RenderPass*> passes;
    PassContext passContext;
    std::vector<Sorted> filteredTransparent;
    std::vector<Billboard> filteredBillboards;
    std::vector<BillboardKey> filteredKeys;
};

}  // namespace Platform
