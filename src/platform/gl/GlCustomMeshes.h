#pragma once
// The GlBackend's drawing of meshes held in memory (MeshFilter): one upload
// per mesh and revision, freed when the mesh is gone, and the shader assets
// that draw them, compiled once each. A shader that cannot be read or does
// not compile is reported once and its meshes are drawn with the built-in
// lighting instead.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/RenderBackend.h"

namespace Platform {

class GlCustomMeshes {
public:
    GlCustomMeshes();
    ~GlCustomMeshes();
    GlCustomMeshes(const GlCustomMeshes&) = delete;
    GlCustomMeshes& operator=(const GlCustomMeshes&) = delete;

    void Draw(const CustomMeshDraw& draw, const FrameView& view);
    // Frees the uploads of meshes nobody holds any more.
    void EndFrame();

private:
    struct Upload {
        std::weak_ptr<const Mesh> mesh;
        unsigned revision = 0;
        unsigned vao = 0, vertexBuffer = 0, colorBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
    };
    struct Program {
        unsigned id = 0;
        int model = -1, normalMatrix = -1, viewProjection = -1, color = -1, topColor = -1,
            topBlend = -1, saturation = -1, lightDirection = -1, eye = -1;
        // Locations of material properties by name, looked up once each.
        std::map<std::string, int, std::less<>> properties;
    };

    const Upload& UploadOf(const std::shared_ptr<const Mesh>& mesh);
    // The program for a shader asset; the built-in one for an empty name or
    // a shader that failed.
    Program& ProgramOf(std::string_view shader);
    static void Locate(Program& program);
    void SetProperties(Program& program, const Material& material);

    Program builtIn;
    std::map<std::string, Program, std::less<>> shaders;  // id 0: failed, use builtIn
    std::unordered_map<std::uint64_t, Upload> uploads;
};

}  // namespace Platform
