#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <span>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// Paint sits a hair above its face and shadows above the paint, so neither
// fights the floor for depth.
constexpr float PaintLift = 0.01f;
constexpr float ShadowLift = 0.02f;

// Pixels a coarser round mesh may fall inside the true surface, measured
// where it falls furthest: at the middle of a quad's diagonal, which spans
// a segment and a ring at once. Under half a pixel, an outline moves by
// less than half a pixel and a character close up looks the same; 0.45
// keeps the levels where a limit of 0.3 along the segments alone put them.
constexpr float MaxOutlineError = 0.45f;

float ViewDepth(const FrameView& view, const glm::vec3& world) {
    return (view.view * glm::vec4(world, 1.0f)).z;
}

Camera* FirstActiveCamera(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return nullptr;
    for (const auto& component : object.Components())
        if (auto* camera = dynamic_cast<Camera*>(component.get());
            camera && camera->IsActiveAndEnabled())
            return camera;
    for (const auto& child : object.Children())
        if (Camera* camera = FirstActiveCamera(*child)) return camera;
    return nullptr;
}

}  // namespace

Camera* SceneRenderer::FindActiveCamera(const Scene& scene) {
    // Walked by hand rather than through FindAll: this runs every frame and
    // must not allocate.
    for (const auto& root : scene.Roots())
        if (Camera* camera = FirstActiveCamera(*root)) return camera;
    return nullptr;
}

void SceneRenderer::Collect(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& owned : object.Components()) {
        Component* component = owned.get();
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(component))
            meshes.push_back(r);
        else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(component))
            skinned.push_back(s);
        else if (auto* p = dynamic_cast<PaintSurface*>(component))
            surfaces.push_back(p);
        else if (auto* e = dynamic_cast<ParticleEffect*>(component))
            effects.push_back(e);
        else if (auto* f = dynamic_cast<MeshFilter*>(component))
            meshFilters.push_back(f);
        else if (auto* c = dynamic_cast<RendererConfiguration*>(component); c && !configuration)
            configuration = c;
    }
    for (const auto& child : object.Children()) Collect(*child);
}

void SceneRenderer::SubmitMeshFilters(RenderBackend& backend, bool transparent) const {
    for (MeshFilter* filter : meshFilters) {
        if (!CameraDraws(*filter) || !filter->SharedMesh()) continue;
        CustomMeshDraw draw;
        draw.shade = ShadeOf(filter->GetMaterial());
        if ((draw.shade.color.a < 0.999f) != transparent) continue;
        draw.mesh = filter->SharedMesh();
        draw.model = filter->GetTransform().LocalToWorld();
        draw.material = &filter->GetMaterial();
        draw.shader = filter->shader;
        backend.DrawCustomMesh(draw);
    }
}

FrameView SceneRenderer::ViewOf(const Camera& camera, int width, int height) {
    FrameView view;
    view.width = width;
    view.height = height;
    const Transform& t = camera.GetTransform();
    view.eye = t.Position();
    view.view = glm::lookAtLH(view.eye, view.eye + t.Forward(), t.Up());
    float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    if (camera.orthographic) {
        float h = camera.orthographicSize, w = h * aspect;
        view.projection = glm::orthoLH_NO(-w, w, -h, h, camera.nearClipPlane, camera.farClipPlane);
    } else {
        view.projection = glm::perspectiveLH_NO(glm::radians(camera.fieldOfView), aspect,
                                                camera.nearClipPlane, camera.farClipPlane);
    }
    view.clearColor = camera.backgroundColor;
    return view;
}

MeshDraw SceneRenderer::ShadeOf(const Material& material) {
    MeshDraw draw;
    draw.color = material.GetColor(Material::MainColor);
    if (material.HasColor(Material::TopColor)) {
        draw.topColor = material.GetColor(Material::TopColor);
        draw.topBlend = 0.6f;
    }
    draw.saturation = material.GetFloat(Material::Saturation, 1.0f);
    return draw;
}

namespace {

// The coarsest detail whose chords fall within MaxOutlineError pixels of
// the true surface: `bound` is the radius of a sphere round the shape (its
// nearest point sets the scale), `round` its largest radius about its axis
// (the segments' chords) and `profile` the largest radius of its rounded
// ends (the rings' chords; 0 where the ends are flat).
MeshDetail CoarsestWithin(const FrameView& view, const glm::vec3& centre, float bound, float round,
                          float profile) {
    // Pixels per metre: the projection's vertical scale over half the
    // drawable's height, divided by the distance under perspective (taken
    // to the shape's near side, so the estimate errs towards finer).
    float perMetre = view.projection[1][1] * 0.5f * static_cast<float>(view.height);
    const bool perspective = view.projection[2][3] != 0.0f;
    if (perspective) {
        float nearSide = ViewDepth(view, centre) - bound;
        if (nearSide <= 1e-3f) return MeshDetail::Full;
        perMetre /= nearSide;
    }
    perMetre = std::abs(perMetre);
    for (int level = MeshDetailCount - 1; level > 0; --level) {
        const auto detail = static_cast<MeshDetail>(level);
        // How far a chord of the tessellation falls inside the curve: a
        // segment spans 2 pi / segments round the axis; a diagonal across a
        // rounded end spans that and pi / rings from pole to pole.
        float segmentAngle = glm::pi<float>() / static_cast<float>(RoundSegments(detail));
        float ringAngle = 0.5f * glm::pi<float>() / static_cast<float>(RoundRings(detail));
        float diagonalAngle = std::sqrt(segmentAngle * segmentAngle + ringAngle * ringAngle);
        float error = std::max(round * (1.0f - std::cos(segmentAngle)),
                               profile * (1.0f - std::cos(diagonalAngle)));
        if (perMetre * error <= MaxOutlineError) return detail;
    }
    return MeshDetail::Full;
}

}  // namespace

MeshDetail SceneRenderer::DetailFor(const FrameView& view, const glm::vec3& centre, float radius) {
    return CoarsestWithin(view, centre, radius, radius, radius);
}

MeshDetail SceneRenderer::DetailFor(const FrameView& view, PrimitiveMesh mesh,
                                    const glm::mat4& model) {
    if (mesh != PrimitiveMesh::Sphere && mesh != PrimitiveMesh::Capsule &&
        mesh != PrimitiveMesh::Cylinder)
        return MeshDetail::Full;  // the same at every level
    // The unit shape's axes as the matrix scales them: a limb's capsule is
    // round across its width, and only its caps curve along its length.
    const glm::vec3 axes(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                         glm::length(glm::vec3(model[2])));
    const float round = 0.5f * std::max(axes.x, axes.z);
    const float longest = 0.5f * std::max({axes.x, axes.y, axes.z});
    const glm::vec3 centre(model[3]);
    if (mesh == PrimitiveMesh::Sphere) return CoarsestWithin(view, centre, longest, round, longest);
    // Capsules and cylinders reach one unit up and down their axis.
    const float bound = std::sqrt(round * round + axes.y * axes.y);
    return CoarsestWithin(view, centre, bound, round,
                          mesh == PrimitiveMesh::Capsule ? longest : 0.0f);
}

void SceneRenderer::Submit(MeshDraw draw, PrimitiveMesh mesh, MeshDetail detail,
                           const glm::mat4& model, const FrameView& view) {
    draw.mesh = mesh;
    draw.detail = detail;
    draw.model = model;
    if (draw.color.a < 0.999f)
        transparent.push_back({ViewDepth(view, glm::vec3(model[3])),
                               static_cast<std::uint32_t>(transparent.size()), draw});
    else
        opaque.push_back(draw);
}

void SceneRenderer::AddCharacter(SkinnedMeshRenderer& r, const FrameView& view) {
    // Each part's matrix is computed once: it places the part, sizes it on
    // screen and centres the shadow. The detail is chosen part by part: a
    // hand is a few pixels across long before the chest is, and the
    // outline test keeps every part within half a pixel of its true shape
    // either way.
    MeshDraw shade = ShadeOf(r.GetMaterial());
    glm::vec3 sum(0.0f);
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        glm::mat4 model = r.PartMatrix(i);
        glm::vec3 at(model[3]);
        sum += at;
        auto mesh = r.PartMesh(i);
        if (!mesh) continue;
        MeshDetail detail = levelOfDetail ? DetailFor(view, *mesh, model) : MeshDetail::Full;
        Submit(shade, *mesh, detail, model, view);
    }
    glm::vec3 centre = r.GetTransform().Position();
    if (!r.parts.empty()) {
        glm::vec3 mean = sum / static_cast<float>(r.parts.size());
        centre = {mean.x, centre.y, mean.z};
    }

    // The blob shadow: centred under the parts, on the paint surface below
    // it when there is one, else at the root's height.
    if (r.shadowRadius <= 0.0f) return;
    for (PaintSurface* s : surfaces) {
        if (s->Covers(centre, 3.0f)) {
            centre.y = s->SurfaceHeightAt(centre);
            break;
        }
    }
    shadows.push_back({centre + glm::vec3(0.0f, ShadowLift, 0.0f), r.shadowRadius});
}

void SceneRenderer::SortOpaque() {
    constexpr int Keys = PrimitiveMeshCount * MeshDetailCount;
    auto key = [](const MeshDraw& d) {
        return static_cast<int>(d.mesh) * MeshDetailCount + static_cast<int>(d.detail);
    };
    std::array<std::uint32_t, Keys + 1> start{};
    for (const MeshDraw& d : opaque) ++start[key(d) + 1];
    for (int k = 0; k < Keys; ++k) start[k + 1] += start[k];
    sortedOpaque.resize(opaque.size());
    for (const MeshDraw& d : opaque) sortedOpaque[start[key(d)]++] = d;
}

void SceneRenderer::Render(Scene& scene, RenderBackend& backend, int width, int height) {
    Camera* camera = FindActiveCamera(scene);
    FrameView view;
    if (camera) {
        view = ViewOf(*camera, width, height);
    } else {
        view.width = width;
        view.height = height;
        view.clearColor = {0.12f, 0.12f, 0.14f, 1.0f};
        if (warnedScene != &scene) {
            Log::Warning("render", "[{}] no enabled Camera in the scene; nothing 3D is drawn",
                         scene.Name());
            warnedScene = &scene;
        }
    }
    backend.BeginFrame(view);
    if (!camera) {
        backend.EndFrame();
        return;
    }
    transparent.clear();
    opaque.clear();
    shadows.clear();
    billboards.clear();
    meshes.clear();
    skinned.clear();
    surfaces.clear();
    effects.clear();
    meshFilters.clear();
    configuration = nullptr;
    for (const auto& root : scene.Roots()) Collect(*root);
    SetUpPasses(backend, view);
    RunPasses(RenderPassEvent::BeforeOpaques);

    // 1. Opaque meshes, one batch per mesh and detail (transparent ones are
    //    kept for later). Characters also leave their shadows for step 3.
    for (MeshRenderer* r : meshes) {
        if (!CameraDraws(*r)) continue;
        if (auto mesh = r->Mesh())
            Submit(ShadeOf(r->GetMaterial()), *mesh, MeshDetail::Full,
                   r->GetTransform().LocalToWorld(), view);
    }
    for (SkinnedMeshRenderer* r : skinned)
        if (CameraDraws(*r)) AddCharacter(*r, view);
    SortOpaque();
    for (std::size_t first = 0; first < sortedOpaque.size();) {
        std::size_t last = first + 1;
        while (last < sortedOpaque.size() && sortedOpaque[last].mesh == sortedOpaque[first].mesh &&
               sortedOpaque[last].detail == sortedOpaque[first].detail)
            ++last;
        backend.DrawMeshes(std::span<const MeshDraw>(sortedOpaque).subspan(first, last - first));
        first = last;
    }
    SubmitMeshFilters(backend, false);

    RunPasses(RenderPassEvent::AfterOpaques);

    // 2. Paint on its surfaces.
    for (PaintSurface* s : surfaces) {
        if (s->Canvas().empty()) continue;
        glm::mat4 face =
            s->GetTransform().LocalToWorld() *
            glm::translate(glm::mat4(1.0f), {0.0f, s->surfaceHeight + PaintLift, 0.0f}) *
            glm::scale(glm::mat4(1.0f), {s->size.x, 1.0f, s->size.y});
        backend.DrawPaint(*s, face);
    }

    // 3. The characters' blob shadows, all in one call.
    if (!shadows.empty()) backend.DrawBlobShadows(shadows);

    RunPasses(RenderPassEvent::BeforeTransparents);

    // 4. Transparent meshes, far to near.
    // std::sort with the submission order as tie-break: as stable as
    // std::stable_sort, without the heap buffer that one takes per call.
    std::sort(transparent.begin(), transparent.end(), [](const Sorted& a, const Sorted& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    for (const Sorted& s : transparent) backend.DrawMesh(s.draw);
    SubmitMeshFilters(backend, true);

    // 5. Particles, far to near, fading out over their last third of life.
    for (ParticleEffect* effect : effects) {
        if (!CameraDraws(*effect) || DrawShadedEffect(*effect, backend)) continue;
        for (const Particle& p : effect->Particles()) {
            Color c = p.color;
            float remaining = 1.0f - p.age / std::max(p.lifetime, 1e-3f);
            c.a *= std::clamp(remaining * 3.0f, 0.0f, 1.0f);
            billboards.push_back({p.position, p.size, c});
        }
    }
    if (!billboards.empty()) {
        // Each depth computed once, not in every comparison.
        billboardKeys.clear();
        for (std::size_t i = 0; i < billboards.size(); ++i)
            billboardKeys.push_back(
                {ViewDepth(view, billboards[i].position), static_cast<std::uint32_t>(i)});
        std::sort(billboardKeys.begin(), billboardKeys.end(),
                  [](const BillboardKey& a, const BillboardKey& b) {
                      return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
                  });
        sortedBillboards.clear();
        for (const BillboardKey& key : billboardKeys)
            sortedBillboards.push_back(billboards[key.index]);
        backend.DrawBillboards(sortedBillboards);
    }
    RunPasses(RenderPassEvent::AfterTransparents);
    CleanUpPasses();
    backend.EndFrame();
}

}  // namespace Platform
