#include "platform/render/PaintSurface.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace Platform {

glm::vec2 PaintSurface::ToUv(const glm::vec3& world) const {
    glm::vec3 local = GetTransform().InverseTransformPoint(world);
    return {local.x / size.x + 0.5f, local.z / size.y + 0.5f};
}

bool PaintSurface::Covers(const glm::vec3& world, float tolerance) const {
    glm::vec2 uv = ToUv(world);
    if (uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f) return false;
    return std::abs(world.y - SurfaceHeightAt(world)) <= tolerance;
}

float PaintSurface::SurfaceHeightAt(const glm::vec3& world) const {
    glm::vec3 local = GetTransform().InverseTransformPoint(world);
    return GetTransform().TransformPoint({local.x, surfaceHeight, local.z}).y;
}

void PaintSurface::AddSplat(const glm::vec3& world, float radius, const Color& color) {
    PaintSplat splat{ToUv(world), world, radius, color};
    splats.push_back(splat);
    if (splats.size() > MaxSplats) splats.pop_front();
    ++splatCount;
    PaintDisc(splat);
}

void PaintSurface::ClearPaint() {
    splats.clear();
    if (!canvas.empty()) {
        std::fill(canvas.begin(), canvas.end(), 0);
        dirtyMin = {0, 0};
        dirtyMax = {canvasSize, canvasSize};
        dirty = true;
        ++revision;
    }
}

void PaintSurface::EnsureCanvas() {
    if (!canvas.empty()) return;
    canvasSize = std::clamp(resolution, 16, 4096);
    canvas.assign(static_cast<std::size_t>(canvasSize) * canvasSize * 4, 0);
}

void PaintSurface::PaintDisc(const PaintSplat& splat) {
    EnsureCanvas();
    // The disc in pixels; x follows local X, rows follow local Z. The radius
    // is in world metres and the footprint in local units: a surface on a
    // scaled floor (a unit box scaled to the arena) covers size x scale
    // metres, so its pixels are that much larger.
    glm::vec3 scale = glm::abs(GetTransform().LossyScale());
    float pixelsPerMetre = static_cast<float>(canvasSize) / std::max(size.x * scale.x, 1e-3f);
    float pixelsPerMetreZ = static_cast<float>(canvasSize) / std::max(size.y * scale.z, 1e-3f);
    glm::vec2 c = splat.uv * static_cast<float>(canvasSize);
    glm::vec2 r(splat.radius * pixelsPerMetre, splat.radius * pixelsPerMetreZ);
    glm::ivec2 lo = glm::max(glm::ivec2(glm::floor(c - r * 1.3f)), glm::ivec2(0));
    glm::ivec2 hi = glm::min(glm::ivec2(glm::ceil(c + r * 1.3f)), glm::ivec2(canvasSize));
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    // A wobbly edge (a few lobes, phase from the position) reads as a splat
    // rather than a printed circle.
    float phase =
        std::fmod(std::abs(splat.position.x * 12.9898f + splat.position.z * 78.233f), 6.2832f);
    glm::vec3 rgb = glm::clamp(glm::vec3(splat.color), 0.0f, 1.0f) * 255.0f;
    for (int y = lo.y; y < hi.y; ++y) {
        for (int x = lo.x; x < hi.x; ++x) {
            glm::vec2 d = (glm::vec2(x, y) + 0.5f - c) / r;
            float dist = glm::length(d);
            float angle = std::atan2(d.y, d.x);
            float edge = 1.0f + 0.09f * std::sin(5.0f * angle + phase) +
                         0.05f * std::sin(9.0f * angle - phase);
            float cover = std::clamp((edge - dist) * 8.0f, 0.0f, 1.0f) * splat.color.a;
            if (cover <= 0.0f) continue;
            std::uint8_t* px = &canvas[(static_cast<std::size_t>(y) * canvasSize + x) * 4];
            for (int i = 0; i < 3; ++i)
                px[i] = static_cast<std::uint8_t>(std::lround(px[i] + (rgb[i] - px[i]) * cover));
            px[3] = static_cast<std::uint8_t>(std::max<float>(px[3], cover * 255.0f));
        }
    }
    dirtyMin = dirty ? glm::min(dirtyMin, lo) : lo;
    dirtyMax = dirty ? glm::max(dirtyMax, hi) : hi;
    dirty = true;
    ++revision;
}

Color PaintSurface::PaintAt(const glm::vec3& world) const {
    if (canvas.empty()) return Color(0.0f);
    glm::vec2 uv = ToUv(world);
    if (uv.x < 0.0f || uv.x >= 1.0f || uv.y < 0.0f || uv.y >= 1.0f) return Color(0.0f);
    int x = static_cast<int>(uv.x * canvasSize), y = static_cast<int>(uv.y * canvasSize);
    const std::uint8_t* px = &canvas[(static_cast<std::size_t>(y) * canvasSize + x) * 4];
    return Color(px[0], px[1], px[2], px[3]) / 255.0f;
}

bool PaintSurface::TakeDirtyRect(glm::ivec2& min, glm::ivec2& max) {
    if (!dirty) return false;
    min = dirtyMin;
    max = dirtyMax;
    dirty = false;
    return true;
}

bool Paint::Splat(Scene& scene, const glm::vec3& position, float radius, const Color& color) {
    for (PaintSurface* surface : scene.FindAll<PaintSurface>()) {
        if (!surface->IsActiveAndEnabled() || !surface->Covers(position, std::max(radius, 0.05f)))
            continue;
        // Paint lies on the face, whatever the height the burst happened at.
        glm::vec3 onFace(position.x, surface->SurfaceHeightAt(position), position.z);
        surface->AddSplat(onFace, radius, color);
        return true;
    }
    return false;
}

namespace {
// Enabled surfaces on active objects, in enumeration order, appended to `out`.
void CollectSurfaces(const SceneObject& object, std::vector<PaintSurface*>& out) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components())
        if (auto* s = dynamic_cast<PaintSurface*>(component.get()); s && s->IsActiveAndEnabled())
            out.push_back(s);
    for (const auto& child : object.Children()) CollectSurfaces(*child, out);
}
}  // namespace

void ParticlePainter::Update() {
    auto* effect = GetComponent<ParticleEffect>();
    if (!effect || effect->Particles().empty()) return;
    // Gathered by hand into a kept list: a painter beside every effect runs
    // every frame, and FindAll would allocate each time.
    surfaces.clear();
    for (const auto& root : GetScene().Roots()) CollectSurfaces(*root, surfaces);
    if (surfaces.empty()) return;
    std::erase_if(effect->MutableParticles(), [&](const Particle& p) {
        if (p.velocity.y > 0.0f) return false;  // still rising
        for (PaintSurface* surface : surfaces) {
            // A fast particle may pass the face within one frame, so anything
            // up to a metre below it still counts as landed.
            float face = surface->SurfaceHeightAt(p.position);
            if (surface->Covers(p.position, std::max(p.size, 1.0f)) &&
                p.position.y <= face + p.size * 0.5f) {
                glm::vec3 onFace(p.position.x, face, p.position.z);
                surface->AddSplat(onFace, p.size * splatScale * 0.5f, paintColor);
                return true;
            }
        }
        return false;
    });
}

PLATFORM_REGISTER_COMPONENT(PaintSurface)
PLATFORM_REGISTER_COMPONENT(ParticlePainter)

}  // namespace Platform
