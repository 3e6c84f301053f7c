#pragma once
// The commands a frame is drawn with. The scene renderer (and any render
// pass) decides what to draw and in which order, and issues it here; the
// OpenGL backend executes the commands, a RecordingBackend keeps them for
// tests. Coordinates are world space, left-handed, +Z forward.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Shader.h"

namespace Platform {

class Material;
class Mesh;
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

// A mesh held in memory (MeshFilter), shaded by its material; with a shader
// asset named, that shader draws it.
struct CustomMeshDraw {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1.0f};
    MeshDraw shade;                      // the material's shading (mesh and model unused)
    const Material* material = nullptr;  // every property, for a shader asset's uniforms
    std::string_view
        shader;  // a Shader asset's name ("Liquid"), or empty for the built-in lighting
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
    // Drawn right after the opaque meshes (transparent ones after the
    // transparent meshes). A backend that only knows primitives skips them.
    virtual void DrawCustomMesh(const CustomMeshDraw&) {}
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

    // --- Offscreen targets and full-screen draws, for render passes ---
    // Draws go to the camera's image (CameraTarget) from BeginFrame on.
    // A new offscreen target, numbered from 1; it lives until released.
    virtual RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) = 0;
    virtual void ReleaseRenderTarget(RenderTargetId target) = 0;
    // Later draws go into `target`, over its whole size.
    virtual void SetRenderTarget(RenderTargetId target) = 0;
    // Limits clears, full-screen draws and draws (of every target) to an
    // area given as (x0, y0, x1, y1) in 0..1 of the target, y up; FullArea
    // (0, 0, 1, 1), as BeginFrame sets it, limits nothing.
    virtual void SetScissor(const glm::vec4& area) = 0;
    // Clears the current target's colour and / or depth (depth to far).
    virtual void ClearRenderTarget(bool clearColor, bool clearDepth, const Color& color) = 0;
    // Values every pass shader reads by name until they are set again.
    virtual void SetGlobalFloat(std::string_view name, float value) = 0;
    virtual void SetGlobalVector(std::string_view name, const glm::vec4& value) = 0;
    virtual void SetGlobalTexture(std::string_view name, TextureSource texture) = 0;
    // Covers the whole of `destination` with `material`'s shader, which
    // reads `source` as "_MainTex"; `destination` is the target afterwards.
    virtual void Blit(TextureSource source, RenderTargetId destination,
                      const ShaderMaterial& material) = 0;
    // Meshes and billboards drawn until the next call use `material`'s
    // shader in place of their own; nullptr goes back to their own.
    virtual void SetOverrideMaterial(const ShaderMaterial* material) = 0;
    // A camera-facing square `size` metres across centred on `centre`,
    // drawn with `material`'s shader and one renderer's own values.
    virtual void DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                            const ShaderProperties& properties) = 0;
};

// Keeps every command, for tests of what a frame draws.
class RecordingBackend final : public RenderBackend {
public:
    enum class Kind {
        Mesh,
        Paint,
        Shadow,
        Billboards,
        CreateTarget,
        ReleaseTarget,
        SetTarget,
        Clear,
        GlobalFloat,
        GlobalVector,
        GlobalTexture,
        Blit,
        Override,
        Shaded,
        CustomMesh,
        Scissor
    };
    struct Command {
        Kind kind = Kind::Mesh;
        MeshDraw mesh;
        CustomMeshDraw custom;
        PaintSurface* surface = nullptr;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::vector<Billboard> billboards;
        // Targets: the one created, released, set, cleared or blitted into.
        RenderTargetId target = CameraTarget;
        RenderTargetDesc desc;  // CreateTarget
        bool clearColor = false, clearDepth = false;
        Color color{0.0f};
        std::string name;             // global values
        glm::vec4 value{0.0f};        // GlobalFloat (x), GlobalVector, Scissor
        TextureSource texture;        // GlobalTexture, Blit's source
        std::string shader;           // Blit, Override ("" when cleared), Shaded
        ShaderProperties properties;  // Shaded
    };

    FrameView view;
    std::vector<Command> commands;
    int frames = 0;
    // Calls of this frame that drew meshes (DrawMesh and DrawMeshes) and
    // shadows (DrawBlobShadow and DrawBlobShadows); each draw inside is
    // one command.
    int meshCalls = 0, shadowCalls = 0;
    // Offscreen targets alive now, with their descriptions.
    std::map<RenderTargetId, RenderTargetDesc> liveTargets;
    RenderTargetId nextTarget = 1;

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
    void DrawCustomMesh(const CustomMeshDraw& draw) override {
        Add(Kind::CustomMesh).custom = draw;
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
    RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) override {
        RenderTargetId id = nextTarget++;
        liveTargets[id] = desc;
        Command& c = Add(Kind::CreateTarget);
        c.target = id;
        c.desc = desc;
        return id;
    }
    void ReleaseRenderTarget(RenderTargetId target) override {
        liveTargets.erase(target);
        Add(Kind::ReleaseTarget).target = target;
    }
    void SetRenderTarget(RenderTargetId target) override { Add(Kind::SetTarget).target = target; }
    void SetScissor(const glm::vec4& area) override { Add(Kind::Scissor).value = area; }
    void ClearRenderTarget(bool clearColor, bool clearDepth, const Color& color) override {
        Command& c = Add(Kind::Clear);
        c.clearColor = clearColor;
        c.clearDepth = clearDepth;
        c.color = color;
    }
    void SetGlobalFloat(std::string_view name, float value) override {
        Command& c = Add(Kind::GlobalFloat);
        c.name = name;
        c.value = {value, 0.0f, 0.0f, 0.0f};
    }
    void SetGlobalVector(std::string_view name, const glm::vec4& value) override {
        Command& c = Add(Kind::GlobalVector);
        c.name = name;
        c.value = value;
    }
    void SetGlobalTexture(std::string_view name, TextureSource texture) override {
        Command& c = Add(Kind::GlobalTexture);
        c.name = name;
        c.texture = texture;
    }
    void Blit(TextureSource source, RenderTargetId destination,
              const ShaderMaterial& material) override {
        Command& c = Add(Kind::Blit);
        c.texture = source;
        c.target = destination;
        c.shader = material.shader;
    }
    void SetOverrideMaterial(const ShaderMaterial* material) override {
        Add(Kind::Override).shader = material ? material->shader : std::string();
    }
    void DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                    const ShaderProperties& properties) override {
        Command& c = Add(Kind::Shaded);
        c.centre = centre;
        c.radius = size * 0.5f;
        c.shader = material.shader;
        c.properties = properties;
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
