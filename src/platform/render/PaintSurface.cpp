#include "platform/render/PaintSurface.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace Platform {

namespace {
// The scene's surfaces for Paint::Splat, gathered into a list kept between
// calls.
struct PaintSurfaceList : SceneService {
    explicit PaintSurfaceList(Scene&) {}
    std::vector<PaintSurface*> surfaces;
    std::vector<PaintSurface::Face> faces;  // the painter's, one per surface
};
// Room in that list made when the first surface is created.
constexpr std::size_t ReservedSurfaces = 16;
}  // namespace

void RecentSplats::push_back(const PaintSplat& splat) {
    if (capacity == 0) return;
    if (ring.empty()) ring.resize(capacity);
    if (count < capacity) {
        ring[(head + count) % capacity] = splat;
        ++count;
    } else {
        ring[head] = splat;
        head = (head + 1) % capacity;
    }
}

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

PaintSurface::Face PaintSurface::ReadFace() const {
    return Face{GetTransform().LocalToWorld(), GetTransform().WorldToLocal(), size, surfaceHeight};
}

float PaintSurface::Face::HeightUnder(const glm::vec3& world, bool& over) const {
    // What ToUv and SurfaceHeightAt work out, from the same matrices.
    glm::vec3 local = glm::vec3(toLocal * glm::vec4(world, 1.0f));
    glm::vec2 uv{local.x / size.x + 0.5f, local.z / size.y + 0.5f};
    over = !(uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f || uv.y > 1.0f);
    return glm::vec3(toWorld * glm::vec4(local.x, surfaceHeight, local.z, 1.0f)).y;
}

void PaintSurface::OnCreate() {
    // The level load makes the room the battle's splats need.
    splats.Reserve();
    pending.reserve(ReservedPendingSplats);
    auto& list = GetScene().GetService<PaintSurfaceList>();
    list.surfaces.reserve(ReservedSurfaces);
    list.faces.reserve(ReservedSurfaces);
}

void PaintSurface::AddSplat(const glm::vec3& world, float radius, const Color& color) {
    PaintSplat splat{ToUv(world), world, radius, color};
    splats.push_back(splat);
    ++splatCount;
    // Rasterised when the canvas is next read: a headless match never reads
    // it, and a window reads it once a frame, whatever the number of splats.
    if (pending.size() >= MaxPendingSplats) RasterisePending();
    pending.push_back(splat);
    ++revision;
}

void PaintSurface::RasterisePending() const {
    if (pending.empty()) return;
    for (const PaintSplat& splat : pending) PaintDisc(splat);
    pending.clear();
}

void PaintSurface::ClearPaint() {
    splats.clear();
    pending.clear();
    if (!canvas.empty()) {
        std::fill(canvas.begin(), canvas.end(), 0);
        dirtyMin = {0, 0};
        dirtyMax = {canvasSize, canvasSize};
        dirty = true;
        ++revision;
    }
}

void PaintSurface::EnsureCanvas() const {
    if (!canvas.empty()) return;
    canvasSize = std::clamp(resolution, 16, 4096);
    canvas.assign(static_cast<std::size_t>(canvasSize) * canvasSize * 4, 0);
}

void PaintSurface::PaintDisc(const PaintSplat& splat) const {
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
    // rather than a printed circle: edge(a) = 1 + 0.09 sin(5a + phase) +
    // 0.05 sin(9a - phase), with the coverage ramping from 1 to 0 over an
    // eighth of the radius inside it. The edge stays within 1 +- 0.14, so
    // everything nearer than InnerFull is fully covered and everything past
    // OuterNone untouched: only the ring between needs the lobes, and those
    // come from powers of the pixel's direction rather than atan2 and sin.
    constexpr float InnerFull = 0.73f, OuterNone = 1.15f;
    float phase =
        std::fmod(std::abs(splat.position.x * 12.9898f + splat.position.z * 78.233f), 6.2832f);
    float cosPhase = std::cos(phase), sinPhase = std::sin(phase);
    glm::vec3 rgb = glm::clamp(glm::vec3(splat.color), 0.0f, 1.0f) * 255.0f;
    float alpha = splat.color.a;
    if (alpha <= 0.0f) return;
    for (int y = lo.y; y < hi.y; ++y) {
        float dy = (static_cast<float>(y) + 0.5f - c.y) / r.y;
        float span2 = OuterNone * OuterNone - dy * dy;
        if (span2 <= 0.0f) continue;
        // The row's pixels that can be touched at all.
        float halfWidth = std::sqrt(span2) * r.x;
        int x0 = std::max(lo.x, static_cast<int>(std::floor(c.x - halfWidth - 0.5f)));
        int x1 = std::min(hi.x, static_cast<int>(std::ceil(c.x + halfWidth + 0.5f)));
        std::uint8_t* row = &canvas[static_cast<std::size_t>(y) * canvasSize * 4];
        for (int x = x0; x < x1; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - c.x) / r.x;
            float dist2 = dx * dx + dy * dy;
            if (dist2 >= OuterNone * OuterNone) continue;
            float cover = alpha;
            if (dist2 > InnerFull * InnerFull) {
                float dist = std::sqrt(dist2);
                // e^(ia) and its 5th and 9th powers.
                glm::vec2 z = glm::vec2(dx, dy) / dist;
                auto mul = [](glm::vec2 a, glm::vec2 b) {
                    return glm::vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
                };
                glm::vec2 z2 = mul(z, z), z4 = mul(z2, z2), z5 = mul(z4, z), z9 = mul(z5, z4);
                float sin5 = z5.y * cosPhase + z5.x * sinPhase;  // sin(5a + phase)
                float sin9 = z9.y * cosPhase - z9.x * sinPhase;  // sin(9a - phase)
                float edge = 1.0f + 0.09f * sin5 + 0.05f * sin9;
                cover = std::clamp((edge - dist) * 8.0f, 0.0f, 1.0f) * alpha;
                if (cover <= 0.0f) continue;
            }
            std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
            for (int i = 0; i < 3; ++i)
                px[i] = static_cast<std::uint8_t>(std::lround(px[i] + (rgb[i] - px[i]) * cover));
            px[3] = static_cast<std::uint8_t>(std::max<float>(px[3], cover * 255.0f));
        }
    }
    dirtyMin = dirty ? glm::min(dirtyMin, lo) : lo;
    dirtyMax = dirty ? glm::max(dirtyMax, hi) : hi;
    dirty = true;
}

Color PaintSurface::PaintAt(const glm::vec3& world) const {
    RasterisePending();
    if (canvas.empty()) return Color(0.0f);
    glm::vec2 uv = ToUv(world);
    if (uv.x < 0.0f || uv.x >= 1.0f || uv.y < 0.0f || uv.y >= 1.0f) return Color(0.0f);
    int x = static_cast<int>(uv.x * canvasSize), y = static_cast<int>(uv.y * canvasSize);
    const std::uint8_t* px = &canvas[(static_cast<std::size_t>(y) * canvasSize + x) * 4];
    return Color(px[0], px[1], px[2], px[3]) / 255.0f;
}

bool PaintSurface::TakeDirtyRect(glm::ivec2& min, glm::ivec2& max) {
    RasterisePending();
    if (!dirty) return false;
    min = dirtyMin;
    max = dirtyMax;
    dirty = false;
    return true;
}

bool Paint::Splat(Scene& scene, const glm::vec3& position, float radius, const Color& color) {
    auto& found = scene.GetService<PaintSurfaceList>().surfaces;
    scene.FindAll(found);
    for (PaintSurface* surface : found) {
        if (!surface->IsActiveAndEnabled() || !surface->Covers(position, std::max(radius, 0.05f)))
            continue;
        // Paint lies on the face, whatever the height the burst happened at.
        glm::vec3 onFace(position.x, surface->SurfaceHeightAt(position), position.z);
        surface->AddSplat(onFace, radius, color);
        return true;
    }
    return false;
}

void ParticlePainter::Update() {
    auto* effect = GetComponent<ParticleEffect>();
    if (!effect || effect->Particles().empty()) return;
    // Into the scene's kept list (shared with Paint::Splat, which never runs
    // inside this): a painter beside every effect runs every frame.
    auto& list = GetScene().GetService<PaintSurfaceList>();
    auto& surfaces = list.surfaces;
    GetScene().FindAll(surfaces);
    std::erase_if(surfaces, [](const PaintSurface* s) { return !s->IsActiveAndEnabled(); });
    if (surfaces.empty()) return;
    // Nothing moves while the particles land: each surface's pose is read
    // once for all of them.
    auto& faces = list.faces;
    faces.clear();
    for (const PaintSurface* surface : surfaces) faces.push_back(surface->ReadFace());
    std::erase_if(effect->MutableParticles(), [&](const Particle& p) {
        if (p.velocity.y > 0.0f) return false;  // still rising
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            // A fast particle may pass the face within one frame, so anything
            // up to a metre below it still counts as landed.
            bool over = false;
            float face = faces[i].HeightUnder(p.position, over);
            if (over && std::abs(p.position.y - face) <= std::max(p.size, 1.0f) &&
                p.position.y <= face + p.size * 0.5f) {
                glm::vec3 onFace(p.position.x, face, p.position.z);
                surfaces[i]->AddSplat(onFace, p.size * splatScale * 0.5f, paintColor);
                return true;
            }
        }
        return false;
    });
}

PLATFORM_REGISTER_COMPONENT(PaintSurface)
PLATFORM_REGISTER_COMPONENT(ParticlePainter)

}  // namespace Platform
