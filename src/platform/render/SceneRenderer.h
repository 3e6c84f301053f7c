#pragma once
// Turns a scene into render commands for one frame: the active camera's
// view, every visible renderer with its material's colours, paint surfaces,
// blob shadows under characters, and particles as billboards, in an order
// that blends correctly (opaque, then paint and shadows, then transparent
// meshes and particles back to front).
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace Platform {

class Camera;
class Material;
class MeshFilter;
class MeshRenderer;
class PaintSurface;
class ParticleEffect;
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

    // The shading values of a material for a mesh: colour times "_Tint",
    // "_TopColor" on upward faces, "_Saturation".
    static MeshDraw ShadeOf(const Material& material);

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
    std::vector<Sorted> transparent;
    std::vector<Billboard> billboards, sortedBillboards;
    std::vector<BillboardKey> billboardKeys;
    std::vector<MeshRenderer*> meshes;
    std::vector<MeshFilter*> meshFilters;
    std::vector<SkinnedMeshRenderer*> skinned;
    std::vector<PaintSurface*> surfaces;
    std::vector<ParticleEffect*> effects;
    const Scene* warnedScene = nullptr;
};

}  // namespace Platform
