#pragma once
// The OpenGL 3.3 core backend of the renderer: primitive meshes lit by one
// directional light plus sky/ground ambient, paint canvases as textures over
// their surfaces, blob shadows and particle billboards.
//
// Needs a current OpenGL 3.3 context for its whole life (the window host
// creates it first and destroys the backend before the context). Throws
// std::runtime_error when a shader does not compile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/PaintCoverage.h"
#include "platform/render/RenderBackend.h"

namespace Platform {

class GlCustomMeshes;
class GlPasses;

class GlBackend final : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    void BeginFrame(const FrameView& view) override;
    void DrawMesh(const MeshDraw& draw) override;
    void DrawMeshes(std::span<const MeshDraw> draws) override;
    void DrawCustomMesh(const CustomMeshDraw& draw) override;
    void DrawPaint(PaintSurface& surface, const glm::mat4& face) override;
    void DrawBlobShadow(const glm::vec3& centre, float radius) override;
    void DrawBlobShadows(std::span<const BlobShadow> shadows) override;
    void DrawBillboards(const std::vector<Billboard>& billboards) override;
    void EndFrame() override;

    // Offscreen targets and full-screen draws (GlPasses.cpp).
    RenderTargetId CreateRenderTarget(const RenderTargetDesc& desc) override;
    void ReleaseRenderTarget(RenderTargetId target) override;
    void SetRenderTarget(RenderTargetId target) override;
    void SetScissor(const glm::vec4& area) override;
    void ClearRenderTarget(bool clearColor, bool clearDepth, const Color& color) override;
    void SetGlobalFloat(std::string_view name, float value) override;
    void SetGlobalVector(std::string_view name, const glm::vec4& value) override;
    void SetGlobalTexture(std::string_view name, TextureSource texture) override;
    void Blit(TextureSource source, RenderTargetId destination,
              const ShaderMaterial& material) override;
    void SetOverrideMaterial(const ShaderMaterial* material) override;
    void DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                    const ShaderProperties& properties) override;

private:
    struct SpriteVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct MeshBuffers {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    // One mesh instance as the vertex shader reads it (attributes 2 to 11).
    struct MeshInstance {
        glm::mat4 model;
        glm::mat3 normalMatrix;
        glm::vec4 color;
        // (top colour - colour) x top blend: how far an upward face moves
        // towards the top colour; saturation in w.
        glm::vec4 topShift;
    };
    static constexpr unsigned FirstInstanceAttribute = 2, InstanceAttributeEnd = 11;
    struct PaintTexture {
        std::weak_ptr<LifeToken> owner;  // the surface; a dead one frees its texture
        unsigned texture = 0;
        int size = 0;
        PaintCoverage coverage;  // where the canvas holds paint
    };
    enum SpriteMode { SpriteTexture = 0, SpriteShadow = 1, SpriteParticle = 2 };

    void DrawSprites(const std::vector<SpriteVertex>& vertices, SpriteMode mode, unsigned texture);
    unsigned PaintTextureOf(PaintSurface& surface);
    void PointInstanceAttributes(std::size_t offset);

    struct MeshUniforms {
        int viewProjection = -1, lightDirection = -1, eye = -1;
    };
    struct SpriteUniforms {
        int viewProjection = -1, mode = -1, texture = -1;
    };

    FrameView view;
    unsigned meshProgram = 0, spriteProgram = 0;
    MeshUniforms meshUniforms;
    SpriteUniforms spriteUniforms;
    MeshBuffers meshes[PrimitiveMeshCount][MeshDetailCount];
    unsigned instanceVbo = 0;
    std::vector<MeshInstance> instanceScratch;
    unsigned spriteVao = 0, spriteVbo = 0;
    std::vector<SpriteVertex> spriteScratch;
    std::unordered_map<const PaintSurface*, PaintTexture> paintTextures;
    std::unique_ptr<GlCustomMeshes> customMeshes;
    // Targets, pass shaders and global values of the render passes.
    std::unique_ptr<GlPasses> passes;
};

}  // namespace Platform
