// The render-pass side of the scene renderer: the configuration's passes
// run at their points of the camera's frame, and the filtered draws they
// ask for.
#include <algorithm>

#include "platform/render/ParticleEffect.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/SceneObject.h"

namespace Platform {
namespace {

// View-space z of a world point. The sorts in DrawFiltered put larger values first to go far to
// near, so this relies on z growing with distance from the camera.
float DepthIn(const FrameView& view, const glm::vec3& world) {
    return (view.view * glm::vec4(world, 1.0f)).z;
}

bool OnLayers(const Component& component, std::uint32_t mask) {
    int layer = component.GetSceneObject().Layer();
    // The range test comes first because shifting a 32-bit mask by a negative count or by 32 and
    // more is undefined; such a layer matches no mask. With mask 0b101, layer 2 passes and layer 1
    // does not.
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

// Billboards fade out over the last third of a particle's life.
Billboard BillboardOf(const Particle& p) {
    Color c = p.color;
    // The floor under the lifetime keeps a zero one from dividing by zero. For lifetime 3, age 2
    // leaves 1/3 and full alpha; age 2.5 leaves 1/6, which halves it.
    float remaining = 1.0f - p.age / std::max(p.lifetime, 1e-3f);
    c.a *= std::clamp(remaining * 3.0f, 0.0f, 1.0f);
    return {p.position, p.size, c};
}

}  // namespace

// Must run before RunPasses, AreaOf and DrawFiltered, which read the context filled here. The
// context keeps the backend's address, so the backend has to live until CleanUpPasses. The list is
// cleared first, so without a configuration the later steps loop over nothing.
void SceneRenderer::SetUpPasses(RenderBackend& backend, const FrameView& view) {
    passes.clear();
    passContext.owner = this;
    passContext.backend = &backend;
    passContext.view = view;
    if (!configuration) return;
    configuration->CollectPasses(passes);
    if (passes.empty()) return;
    for (RenderPass* pass : passes) pass->OnCameraSetup(passContext);
    // A pass may leave another target bound from its setup; the frame has to start on the camera's
    // own.
    backend.SetRenderTarget(CameraTarget);
}

// Passes that share a point run in the order the configuration collected them; nothing sorts them
// here.
void SceneRenderer::RunPasses(RenderPassEvent point) {
    for (RenderPass* pass : passes) {
        if (pass->renderPassEvent != point) continue;
        pass->Execute(passContext);
        // The scene's own draws go on into the camera's image.
        passContext.backend->SetOverrideMaterial(nullptr);
        // A scissor left by one pass would otherwise clip the next pass as well as the scene.
        passContext.backend->SetScissor(FullArea);
        passContext.backend->SetRenderTarget(CameraTarget);
    }
}

// Dropping the pointers after the cleanup means no pass is held between frames, and a later
// RunPasses does nothing until the next setup.
void SceneRenderer::CleanUpPasses() {
    for (RenderPass* pass : passes) pass->OnCameraCleanup(passContext);
    passes.clear();
}

bool SceneRenderer::CameraDraws(const Component& renderer) const {
    return !configuration || configuration->CameraDrawsLayer(renderer.GetSceneObject().Layer());
}

// True means the effect is dealt with, even when it has no particles and nothing was drawn; false
// tells DrawFiltered to draw its particles as billboards instead.
bool SceneRenderer::DrawShadedEffect(const ParticleEffect& effect, RenderBackend& backend) const {
    const auto* renderer = effect.GetComponent<ParticleRenderer>();
    if (!renderer || !renderer->IsActiveAndEnabled() || !renderer->HasShader()) return false;
    const std::vector<Particle>& particles = effect.Particles();
    if (particles.empty()) return true;
    // One square over every particle: centred on their extent, as wide as
    // its largest side and the largest particle.
    glm::vec3 lo(particles.front().position), hi(lo);
    float largest = 0.0f;
    for (const Particle& p : particles) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        largest = std::max(largest, p.size);
    }
    glm::vec3 centre = (lo + hi) * 0.5f;
    // The extent counts by its diagonal. Particles at (0,0,0) and (3,4,0) with largest size 1 and
    // padding 0.5 give 5 + 2 + 1 = 8, centred on (1.5, 2, 0).
    float size = glm::length(hi - lo) + 2.0f * largest + 2.0f * renderer->boundsPadding;
    static const ShaderProperties none;
    const ShaderProperties* block = renderer->GetPropertyBlock();
    backend.DrawShaded(centre, size, renderer->material, block ? *block : none);
    return true;
}

void SceneRenderer::PassContext::DrawRenderers(const FilterSettings& filter,
                                               const ShaderMaterial* overrideMaterial) {
    owner->DrawFiltered(filter, overrideMaterial);
}

glm::vec4 SceneRenderer::PassContext::ScreenArea(const FilterSettings& filter) {
    return owner->AreaOf(filter);
}

namespace {

// Grows a screen area over the corners of a box; false when a corner is
// behind the camera (the box may then cover anything).
bool Cover(const glm::mat4& viewProjection, const glm::mat4& box, glm::vec4& area) {
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose the signs: corner 5 (binary 101) is (1, -1,
        // 1).
        glm::vec4 local(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                        corner & 4 ? 1.0f : -1.0f, 1.0f);
        glm::vec4 clip = viewProjection * (box * local);
        // Dividing by a w near zero or below would throw the corner to a wrong place. Earlier
        // corners have already widened the area by then, so a caller must discard it on false.
        if (clip.w <= 1e-4f) return false;
        // Perspective divide, then -1..1 mapped to 0..1: x = 1 with w = 2 gives 0.75.
        glm::vec2 uv = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
        area = {std::min(area.x, uv.x), std::min(area.y, uv.y), std::max(area.z, uv.x),
                std::max(area.w, uv.y)};
    }
    return true;
}

glm::mat4 BoxAround(const glm::vec3& centre, float halfSize) {
    // This constructor fills the whole diagonal, the last w included; replacing the last column
    // sets that w back to 1.
    glm::mat4 box(halfSize);
    box[3] = glm::vec4(centre, 1.0f);
    return box;
}

}  // namespace

// The result holds the lower corner in xy and the upper in zw, as fractions of the screen. One
// matching box with a corner behind the camera makes it FullArea; no matching box gives EmptyArea.
glm::vec4 SceneRenderer::AreaOf(const FilterSettings& filter) const {
    const FrameView& view = passContext.view;
    const glm::mat4 viewProjection = view.projection * view.view;
    const std::uint32_t mask = filter.LayerMask();
    const bool opaque = filter.Queue == RenderQueueType::Opaque;
    glm::vec4 area = EmptyArea;
    auto mesh = [&](const Material& material, PrimitiveMesh shape, const glm::mat4& model) {
        bool seeThrough = ShadeOf(material).color.a < 0.999f;
        // True here means "carry on", not "covered": a material of the other queue is skipped. The
        // 0.999 limit has to match the one in DrawFiltered, or the area and the draws would
        // disagree about which meshes belong.
        if (seeThrough == opaque) return true;
        glm::mat4 box = model;
        glm::vec3 half = PrimitiveHalfExtents(shape);
        // Scaling the model's axis columns lets Cover's corners at ±1 land on the mesh's own half
        // extents.
        for (int axis = 0; axis < 3; ++axis) box[axis] *= half[axis];
        return Cover(viewProjection, box, area);
    };
    if (filter.DrawsPass(LitPassName)) {
        for (MeshRenderer* r : meshes)
            if (OnLayers(*r, mask))
                if (auto shape = r->Mesh())
                    if (!mesh(r->GetMaterial(), *shape, r->GetTransform().LocalToWorld()))
                        return FullArea;
        for (SkinnedMeshRenderer* r : skinned) {
            if (!OnLayers(*r, mask)) continue;
            for (std::size_t i = 0; i < r->parts.size(); ++i)
                if (auto shape = r->PartMesh(i))
                    if (!mesh(r->GetMaterial(), *shape, r->PartMatrix(i))) return FullArea;
        }
    }
    if (!opaque && filter.DrawsPass(UnlitPassName)) {
        for (ParticleEffect* effect : effects) {
            if (!OnLayers(*effect, mask)) continue;
            // The particle's size is passed as the half size, so the box is two sizes wide.
            for (const Particle& p : effect->Particles())
                if (!Cover(viewProjection, BoxAround(p.position, p.size), area)) return FullArea;
        }
    }
    // Tested before the clamp, so an area that nothing widened comes back as EmptyArea itself.
    if (IsEmptyArea(area)) return EmptyArea;
    return glm::clamp(area, glm::vec4(0.0f), glm::vec4(1.0f));
}

// Chooses by layer, pass name and queue as AreaOf does, so a change to the choice belongs in both.
// The override material stays set for all draws in between; an early return would have to clear it
// too.
void SceneRenderer::DrawFiltered(const FilterSettings& filter,
                                 const ShaderMaterial* overrideMaterial) {
    RenderBackend& backend = *passContext.backend;
    const FrameView& view = passContext.view;
    const std::uint32_t mask = filter.LayerMask();
    const bool opaque = filter.Queue == RenderQueueType::Opaque;
    backend.SetOverrideMaterial(overrideMaterial);

    // Meshes, drawn by the lit pass: the opaque ones in scene order, the
    // transparent ones far to near.
    if (filter.DrawsPass(LitPassName)) {
        filteredTransparent.clear();
        // The draw is taken by value, so the parts of a skinned renderer can share one shade while
        // each gets its own mesh and matrix.
        auto submit = [&](MeshDraw draw, PrimitiveMesh mesh, const glm::mat4& model) {
            draw.mesh = mesh;
            draw.model = model;
            bool seeThrough = draw.color.a < 0.999f;
            if (seeThrough == opaque) return;
            if (opaque)
                backend.DrawMesh(draw);
            else
                filteredTransparent.push_back(
                    {DepthIn(view, glm::vec3(model[3])),
                     static_cast<std::uint32_t>(filteredTransparent.size()), draw});
        };
        for (MeshRenderer* r : meshes)
            if (OnLayers(*r, mask))
                if (auto mesh = r->Mesh())
                    submit(ShadeOf(r->GetMaterial()), *mesh, r->GetTransform().LocalToWorld());
        for (SkinnedMeshRenderer* r : skinned) {
            if (!OnLayers(*r, mask)) continue;
            MeshDraw shade = ShadeOf(r->GetMaterial());
            for (std::size_t i = 0; i < r->parts.size(); ++i)
                if (auto mesh = r->PartMesh(i)) submit(shade, *mesh, r->PartMatrix(i));
        }
        std::sort(filteredTransparent.begin(), filteredTransparent.end(),
                  [](const Sorted& a, const Sorted& b) {
                      // std::sort is not stable, so equal depths fall back to submission order and
                      // do not swap between frames. Depths 5, 9, 5 are drawn as second, first,
                      // third.
                      return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
                  });
        for (const Sorted& s : filteredTransparent) backend.DrawMesh(s.draw);
    }

    // Particles, drawn by the unlit pass in the transparent queue, far to near.
    if (!opaque && filter.DrawsPass(UnlitPassName)) {
        filteredBillboards.clear();
        for (ParticleEffect* effect : effects) {
            // The layer test must stay first, since DrawShadedEffect draws as it answers. Shaded
            // effects therefore go out in list order, before the sorted billboards.
            if (!OnLayers(*effect, mask) || DrawShadedEffect(*effect, backend)) continue;
            for (const Particle& p : effect->Particles())
                filteredBillboards.push_back(BillboardOf(p));
        }
        if (!filteredBillboards.empty()) {
            // Small keys are sorted and each billboard is then copied once. All effects share one
            // list, so their particles interleave by depth.
            filteredKeys.clear();
            for (std::size_t i = 0; i < filteredBillboards.size(); ++i)
                filteredKeys.push_back(
                    {DepthIn(view, filteredBillboards[i].position), static_cast<std::uint32_t>(i)});
            std::sort(filteredKeys.begin(), filteredKeys.end(),
                      [](const BillboardKey& a, const BillboardKey& b) {
                          return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
                      });
            sortedBillboards.clear();
            for (const BillboardKey& key : filteredKeys)
                sortedBillboards.push_back(filteredBillboards[key.index]);
            backend.DrawBillboards(sortedBillboards);
        }
    }
    backend.SetOverrideMaterial(nullptr);
}

}  // namespace Platform
