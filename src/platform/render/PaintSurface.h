#pragma once
// Surfaces that keep paint: a ball bursting on the floor leaves a splat of
// its colour that stays for the whole match.
//
// A PaintSurface covers a rectangle on its object's local XZ plane (the top
// of a floor). Each splat goes into the surface's paint canvas (an RGBA image
// the renderer shows over the surface), so painted territory never fades
// however many splats land; the list of recent splats is kept too, bounded
// (oldest dropped past MaxSplats), for effects and tests. Splats are
// rasterised in the order they landed when the canvas is next read (by the
// renderer, PaintAt or the dirty rectangle), so a match played with no
// window pays nothing for paint nobody sees.
//
// Paint::Splat(scene, position, radius, colour) finds the surface under a
// point; a ParticlePainter turns the particles of an effect that land on a
// surface into splats.
#include <cstdint>
#include <vector>

#include "platform/render/ParticleEffect.h"
#include "platform/scene/Component.h"

namespace Platform {

struct PaintSplat {
    glm::vec2 uv{0.0f};        // centre on the surface, 0..1 from its -X,-Z corner
    glm::vec3 position{0.0f};  // centre in world space when it landed
    float radius = 0.5f;       // metres
    Color color{1.0f};
};

// The most recent splats, oldest first, at most `capacity`: a ring over one
// buffer taken at the first splat, so a long match of splats allocates
// nothing more.
class RecentSplats {
public:
    explicit RecentSplats(std::size_t capacity) : capacity(capacity) {}
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // i from 0 (oldest) to size() - 1 (newest).
    const PaintSplat& operator[](std::size_t i) const { return ring[(head + i) % capacity]; }
    const PaintSplat& front() const { return (*this)[0]; }
    const PaintSplat& back() const { return (*this)[count - 1]; }
    // Adds the newest; past the capacity the oldest is dropped.
    void push_back(const PaintSplat& splat);
    // Takes the buffer now rather than at the first splat.
    void Reserve() {
        if (ring.empty()) ring.resize(capacity);
    }
    void clear() {
        head = 0;
        count = 0;
    }

private:
    std::size_t capacity;
    std::vector<PaintSplat> ring;
    std::size_t head = 0;
    std::size_t count = 0;
};

class PaintSurface : public Component {
public:
    static constexpr std::size_t MaxSplats = 2048;
    // Splats waiting to be rasterised before they are painted anyway, so an
    // unread canvas holds bounded memory.
    static constexpr std::size_t MaxPendingSplats = 8192;
    // Room for every splat that may wait to be rasterised, taken at
    // creation (about 320 KB a surface, a level has one): a headless battle
    // never reads its canvas, so its splats wait up to that bound, and
    // growing towards it mid-battle reached the heap.
    static constexpr std::size_t ReservedPendingSplats = MaxPendingSplats;

    // Footprint on the local XZ plane, metres, centred on the object (10 x 10
    // matches the "plane" mesh).
    glm::vec2 size{10.0f, 10.0f};
    // Height of the painted face above the object's origin, local metres
    // (0.5 for the top of a unit box).
    float surfaceHeight = 0.0f;
    // Paint canvas resolution, pixels per side.
    std::int32_t resolution = 512;

    void OnCreate() override;
    void VisitFields(FieldVisitor& v) override {
        v.Field("size", size);
        v.Field("surfaceHeight", surfaceHeight);
        v.Field("resolution", resolution);
    }

    // Whether the world point lies over the footprint, within `tolerance`
    // metres above or below the painted face.
    bool Covers(const glm::vec3& world, float tolerance) const;
    // World height of the painted face under a point.
    float SurfaceHeightAt(const glm::vec3& world) const;

    // The surface's pose read once, for many points in a row (a painter's
    // particles in one frame, while nothing moves): the same answers as
    // Covers and SurfaceHeightAt, bit for bit, without reading the pose
    // (and the world above it) again for each point.
    struct Face {
        glm::mat4 toWorld{1.0f}, toLocal{1.0f};
        glm::vec2 size{10.0f, 10.0f};
        float surfaceHeight = 0.0f;
        // The face's world height under `world`, and whether `world` lies
        // over the footprint (its height apart).
        float HeightUnder(const glm::vec3& world, bool& over) const;
    };
    Face ReadFace() const;

    // Paints a disc of `radius` metres centred on the world point.
    void AddSplat(const glm::vec3& world, float radius, const Color& color);
    const RecentSplats& Splats() const { return splats; }
    // Splats received since creation (those dropped from the list included).
    std::uint64_t SplatCount() const { return splatCount; }
    // Removes all paint.
    void ClearPaint();

    // --- The paint canvas (RGBA8, row 0 at local -Z) ---
    int CanvasSize() const {
        RasterisePending();
        return canvasSize;
    }
    const std::vector<std::uint8_t>& Canvas() const {
        RasterisePending();
        return canvas;
    }
    // The paint colour at a world point (alpha 0 where unpainted).
    Color PaintAt(const glm::vec3& world) const;
    // Bumped whenever paint is added or cleared; the dirty rectangle (pixels,
    // inclusive min, exclusive max) covers every change since the last
    // TakeDirtyRect.
    std::uint64_t Revision() const { return revision; }
    bool TakeDirtyRect(glm::ivec2& min, glm::ivec2& max);

private:
    glm::vec2 ToUv(const glm::vec3& world) const;
    // The canvas is a cache of the splats received: reading it rasterises
    // those still pending, hence the mutable members.
    void RasterisePending() const;
    void EnsureCanvas() const;
    void PaintDisc(const PaintSplat& splat) const;

    RecentSplats splats{MaxSplats};
    std::uint64_t splatCount = 0;
    mutable std::vector<PaintSplat> pending;
    mutable std::vector<std::uint8_t> canvas;
    mutable int canvasSize = 0;
    std::uint64_t revision = 0;
    mutable glm::ivec2 dirtyMin{0}, dirtyMax{0};
    mutable bool dirty = false;
};

namespace Paint {
// Paints on the first active surface under `position` (within `radius`
// above or below its face); returns false when there is none.
bool Splat(Scene& scene, const glm::vec3& position, float radius, const Color& color);
}  // namespace Paint

// Beside a ParticleEffect: each particle that comes down onto a paint surface
// leaves a splat of the paint colour and is absorbed.
class ParticlePainter : public Component {
public:
    // Runs after the effects have moved their particles.
    static constexpr int ExecutionOrder = 100;

    Color paintColor{1.0f};
    // Splat radius as a multiple of the particle's size.
    float splatScale = 2.5f;

    void VisitFields(FieldVisitor& v) override {
        v.Field("paintColor", paintColor);
        v.Field("splatScale", splatScale);
    }
    void Update() override;
};

}  // namespace Platform
