#pragma once
// The commands a frame is drawn with. The scene renderer (and any render
// pass) decides what to draw and in which order, and issues it here; the
// OpenGL backend executes the commands, a RecordingBackend keeps them for
// tests. Coordinates are world space, left-handed, +Z forward.
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/render/PrimitiveMesh.h"

namespace Platform {

class PaintSurface;

struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    int width = 720;  // drawable pixels
    int height = 1280;
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct MeshDraw {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    MeshDetail detail = MeshDetail::Full;  // tessellation of a round mesh
    glm::mat4 model{1.0f};
    Color color{1.0f};        // base colour, tint applied; alpha < 1 blends
    Color topColor{1.0f};     // colour of upward faces where topBlend > 0
    float topBlend = 0.0f;    // 0: no top colour, 1: upward faces fully topColor
    float saturation = 1.0f;  // 0 grey, 1 as is, above 1 more vivid
};

struct BlobShadow {
    glm::vec3 centre{0.0f};
    float radius = 0.5f;  // metres
};

struct Billboard {
    glm::vec3 position{0.0f};
    float size = 0.1f;  // diameter, metres
    Color color{1.0f};
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame(const FrameView& view) = 0;
    // Opaque meshes come first, then paint, shadows, transparent meshes
    // (back to front) and billboards (back to front).
    virtual void DrawMesh(const MeshDraw& draw) = 0;
    // Many meshes at once, drawn as DrawMesh would draw each in turn. Callers
    // put draws of one mesh and detail next to each other: a backend may
    // draw each such run in one call (the GL backend instances it).
    virtual void DrawMeshes(std::span<const MeshDraw> draws) {
        for (const MeshDraw& d : draws) DrawMesh(d);
    }
    // The paint canvas of a surface over its face; `face` maps the unit
    // square (x, z in -0.5..0.5) onto the painted face.
    virtual void DrawPaint(PaintSurface& surface, const glm::mat4& face) = 0;
    // A soft dark disc on the ground, `radius` metres.
    virtual void DrawBlobShadow(const glm::vec3& centre, float radius) = 0;
    // Every shadow of a frame at once (the GL backend uploads them together).
    virtual void DrawBlobShadows(std::span<const BlobShadow> shadows) {
        for (const BlobShadow& s : shadows) DrawBlobShadow(s.centre, s.radius);
    }
    virtual void DrawBillboards(const std::vector<Billboard>& billboards) = 0;
    virtual void EndFrame() = 0;
};

// Keeps every command, for tests of what a frame draws.
class RecordingBackend final : public RenderBackend {
public:
    enum class Kind { Mesh, Paint, Shadow, Billboards };
    struct Command {
        Kind kind = Kind::Mesh;
        MeshDraw mesh;
        PaintSurface* surface = nullptr;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::vector<Billboard> billboards;
    };

    FrameView view;
    std::vector<Command> commands;
    int frames = 0;
    // Calls of this frame that drew meshes (DrawMesh and DrawMeshes) and
    // shadows (DrawBlobShadow and DrawBlobShadows); each draw inside is
    // one command.
    int meshCalls = 0, shadowCalls = 0;

    void BeginFrame(const FrameView& v) override {
        view = v;
        commands.clear();
        meshCalls = shadowCalls = 0;
    }
    void DrawMesh(const MeshDraw& draw) override {
        ++meshCalls;
        Add(Kind::Mesh).mesh = draw;
    }
    void DrawMeshes(std::span<const MeshDraw> draws) override {
        ++meshCalls;
        for (const MeshDraw& d : draws) Add(Kind::Mesh).mesh = d;
    }
    void DrawPaint(PaintSurface& surface, const glm::mat4&) override {
        Add(Kind::Paint).surface = &surface;
    }
    void DrawBlobShadow(const glm::vec3& centre, float radius) override {
        ++shadowCalls;
        AddShadow(centre, radius);
    }
    void DrawBlobShadows(std::span<const BlobShadow> shadows) override {
        ++shadowCalls;
        for (const BlobShadow& s : shadows) AddShadow(s.centre, s.radius);
    }
    void DrawBillboards(const std::vector<Billboard>& b) override {
        Add(Kind::Billboards).billboards = b;
    }
    void EndFrame() override { ++frames; }

    void AddShadow(const glm::vec3& centre, float radius) {
        Command& c = Add(Kind::Shadow);
        c.centre = centre;
        c.radius = radius;
    }
    Command& Add(Kind kind) {
        commands.emplace_back();
        commands.back().kind = kind;
        return commands.back();
    }
    std::vector<MeshDraw> Meshes() const {
        std::vector<MeshDraw> out;
        for (const auto& c : commands)
            if (c.kind == Kind::Mesh) out.push_back(c.mesh);
        return out;
    }
};

}  // namespace Platform
