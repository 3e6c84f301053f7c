#pragma once
// The render-pass side of the OpenGL backend: offscreen colour + depth
// targets (framebuffer objects), shader assets compiled on first use, the
// global values pass shaders read, full-screen draws and the copy of the
// camera's depth for them. Owned by GlBackend; needs its context.
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace Platform {

class GlPasses {
public:
    GlPasses();
    ~GlPasses();
    GlPasses(const GlPasses&) = delete;
    GlPasses& operator=(const GlPasses&) = delete;

    void BeginFrame(const FrameView& view);
    void EndFrame();

    RenderTargetId Create(const RenderTargetDesc& desc);
    void Release(RenderTargetId target);
    void SetTarget(RenderTargetId target);
    void Clear(bool clearColor, bool clearDepth, const Color& color);
    void SetScissor(const glm::vec4& area);
    void SetGlobalFloat(std::string_view name, float value);
    void SetGlobalVector(std::string_view name, const glm::vec4& value);
    void SetGlobalTexture(std::string_view name, TextureSource texture);
    void Blit(TextureSource source, RenderTargetId destination, const ShaderMaterial& material);
    void SetOverride(const ShaderMaterial* material) { override = material; }
    bool HasOverride() const { return override != nullptr; }
    // Draws the bound vertex array's `count` vertices (indexed when
    // `indexed`) with the override shader, the model matrix and colour given.
    void DrawWithOverride(bool indexed, int count, const glm::mat4& model, const Color& color);
    void DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                    const ShaderProperties& properties);
    // The camera's image was drawn on: its depth copy is out of date.
    void CameraDrawn() {
        if (current == CameraTarget) sceneDepthStale = true;
    }

private:
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        RenderTargetDesc desc;
        bool live = false;
        long long lastUsed = 0;
    };
    struct Uniform {
        std::string name;  // without "[0]"
        int location = -1;
        unsigned type = 0;
        int size = 1;
    };
    struct Program {
        unsigned id = 0;
        std::vector<Uniform> uniforms;
    };
    struct Global {
        std::string name;
        bool isTexture = false;
        glm::vec4 value{0.0f};
        TextureSource texture;
    };
    // What a draw sets besides the material's and the globals' values.
    struct DrawValues {
        TextureSource mainTex;
        glm::mat4 model{1.0f};
        Color color{1.0f};
        glm::vec3 centre{0.0f};
        float size = 0.0f;
        const ShaderProperties* properties = nullptr;
    };

    // The program of a shader (compiled and linked once); nullptr when it
    // failed, which is logged once.
    const Program* ProgramOf(const Shader& shader);
    void Apply(const Shader& shader, const Program& program, const ShaderMaterial& material,
               const DrawValues& values);
    void RestoreState();
    void BlendOver();
    // Binds the texture to `unit`; returns its size (0 x 0 for none).
    glm::ivec2 Bind(TextureSource texture, int unit);
    void CopySceneDepth();
    void ApplyScissor();
    // The scissor area in pixels of a target of `size` (x0, y0, x1, y1).
    glm::ivec4 PixelsOf(glm::ivec2 size) const;
    Target* Find(RenderTargetId id);
    glm::ivec2 SizeOf(RenderTargetId id);

    FrameView view;
    RenderTargetId current = CameraTarget;
    std::vector<Target> targets;  // id - 1
    std::unordered_map<const Shader*, Program> programs;
    std::vector<const Shader*> failedShaders;
    std::vector<Global> globals;
    const ShaderMaterial* override = nullptr;
    unsigned emptyVao = 0;
    unsigned sceneDepth = 0;
    glm::ivec2 sceneDepthSize{0};
    bool sceneDepthStale = true;
    glm::ivec4 sceneDepthCopied{0};  // the pixels copied since it went stale
    glm::vec4 scissor = FullArea;
    long long frame = 0;
};

}  // namespace Platform
