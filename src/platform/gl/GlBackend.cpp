#include "platform/gl/GlBackend.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>

#include "platform/gl/GlCustomMeshes.h"
#include "platform/gl/GlPasses.h"
#include "platform/gl/GlProgram.h"
#include "platform/render/PaintSurface.h"

namespace Platform {
namespace {

// Meshes are drawn instanced: one call per mesh kind, with each instance's
// matrices and material values as per-instance attributes, so a frame of
// many characters costs a handful of calls rather than one per part.
// What varies per vertex is only what the lighting needs (the normal and
// the way to the eye); a software rasteriser sets up and interpolates every
// output of every triangle, so the flat per-instance values travel as two.
constexpr const char* MeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormalMatrix;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iTopShift;
uniform mat4 uViewProjection;
uniform vec3 uEye;
out vec3 vNormal;
out vec3 vToEye;
flat out vec4 vColor;
flat out vec4 vTopShift;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vToEye = uEye - world.xyz;
    vNormal = iNormalMatrix * aNormal;
    vColor = iColor;
    vTopShift = iTopShift;
    gl_Position = uViewProjection * world;
})";

// Lit by the shared LitSurface (LitFragmentShader puts it in front).
// vTopShift is (how far an upward face moves towards the top colour,
// saturation).
constexpr const char* MeshFragmentShader = R"(
in vec3 vNormal;
in vec3 vToEye;
flat in vec4 vColor;
flat in vec4 vTopShift;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(vToEye);
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = vColor.rgb + vTopShift.rgb * clamp(n.y, 0.0, 1.0);
    fragColor = vec4(LitSurface(base, vTopShift.w, n, toEye, uLightDirection), vColor.a);
})";

constexpr const char* SpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

constexpr const char* SpriteFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (uMode == 0) {
        vec4 paint = texture(uTexture, vUv);
        fragColor = vec4(paint.rgb * 0.95, paint.a);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        if (uMode == 1) {
            fragColor = vec4(0.0, 0.0, 0.0, 0.38 * (1.0 - smoothstep(0.25, 1.0, r)));
        } else {
            float a = vColor.a * (1.0 - smoothstep(0.75, 1.0, r));
            if (a < 0.01) discard;
            fragColor = vec4(vColor.rgb * (1.05 - 0.25 * r), a);
        }
    }
})";

unsigned Link(const char* vertex, const char* fragment) {
    unsigned program = 0;
    if (auto error = LinkGlProgram(vertex, fragment, {}, program))
        throw std::runtime_error("gl: a built-in shader failed, " + *error);
    return program;
}

GLint Uniform(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

// Shapes with no opening, whose far side never shows through an opaque
// near side.
bool Closed(PrimitiveMesh mesh) {
    return mesh == PrimitiveMesh::Box || mesh == PrimitiveMesh::Sphere ||
           mesh == PrimitiveMesh::Capsule || mesh == PrimitiveMesh::Cylinder;
}

// The inverse transpose keeps normals perpendicular under non-uniform
// scale (a stretched wall). Computed once per instance here rather than per
// vertex in the shader, which costs a 4 x 4 inverse per vertex on a
// software renderer.
glm::mat3 NormalMatrix(const glm::mat4& model) {
    glm::mat3 m(model);
    if (std::abs(glm::determinant(m)) < 1e-12f) return m;
    return glm::transpose(glm::inverse(m));
}

}  // namespace

GlBackend::GlBackend() {
    meshProgram = Link(MeshVertexShader, LitFragmentShader(MeshFragmentShader).c_str());
    spriteProgram = Link(SpriteVertexShader, SpriteFragmentShader);
    // Looked up once: a lookup by name per draw is a string search in the
    // driver.
    meshUniforms = {Uniform(meshProgram, "uViewProjection"),
                    Uniform(meshProgram, "uLightDirection"), Uniform(meshProgram, "uEye")};
    spriteUniforms = {Uniform(spriteProgram, "uViewProjection"), Uniform(spriteProgram, "uMode"),
                      Uniform(spriteProgram, "uTexture")};
    // One instance's room from the start, so every mesh's instance
    // attributes point at real storage even for a draw that reads none (a
    // pass's shader drawing the mesh on its own).
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(MeshInstance), nullptr, GL_STREAM_DRAW);
    for (int i = 0; i < PrimitiveMeshCount; ++i) {
        for (int d = 0; d < MeshDetailCount; ++d) {
            MeshData data =
                BuildPrimitiveMesh(static_cast<PrimitiveMesh>(i), static_cast<MeshDetail>(d));
            WeldVertices(data);
            MeshBuffers& m = meshes[i][d];
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &m.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            for (unsigned a = FirstInstanceAttribute; a < InstanceAttributeEnd; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            PointInstanceAttributes(0);
            m.indexCount = static_cast<int>(data.indices.size());
        }
    }
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);
    passes = std::make_unique<GlPasses>();
    customMeshes = std::make_unique<GlCustomMeshes>();
}

GlBackend::~GlBackend() {
    customMeshes.reset();
    passes.reset();
    for (auto& [surface, paint] : paintTextures) glDeleteTextures(1, &paint.texture);
    for (auto& levels : meshes) {
        for (MeshBuffers& m : levels) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
    }
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteProgram(meshProgram);
    glDeleteProgram(spriteProgram);
}

void GlBackend::BeginFrame(const FrameView& v) {
    view = v;
    passes->BeginFrame(v);
    glViewport(0, 0, v.width, v.height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides are drawn and lit, except the far sides of closed opaque
    // meshes (DrawMeshes), which the near side always hides.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glm::mat4 viewProjection = v.projection * v.view;
    glUseProgram(meshProgram);
    glUniformMatrix4fv(meshUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.55f));
    glUniform3fv(meshUniforms.lightDirection, 1, glm::value_ptr(light));
    glUniform3fv(meshUniforms.eye, 1, glm::value_ptr(v.eye));
    glUseProgram(spriteProgram);
    glUniformMatrix4fv(spriteUniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(spriteUniforms.texture, 0);
}

void GlBackend::DrawMesh(const MeshDraw& draw) {
    DrawMeshes(std::span<const MeshDraw>(&draw, 1));
}

void GlBackend::DrawMeshes(std::span<const MeshDraw> draws) {
    if (draws.empty()) return;
    if (passes->HasOverride()) {
        // A pass's own shader draws each mesh with its own values.
        for (const MeshDraw& d : draws) {
            const MeshBuffers& m = meshes[static_cast<int>(d.mesh)][static_cast<int>(d.detail)];
            glBindVertexArray(m.vao);
            passes->DrawWithOverride(true, m.indexCount, d.model, d.color);
        }
        return;
    }
    // One upload for the whole call, then one instanced draw per run of the
    // same mesh, detail and opacity (see-through ones write no depth).
    instanceScratch.clear();
    for (const MeshDraw& d : draws)
        instanceScratch.push_back(
            {d.model, NormalMatrix(d.model), d.color,
             glm::vec4(glm::vec3(d.topColor - d.color) * d.topBlend, d.saturation)});
    glUseProgram(meshProgram);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(instanceScratch.size() * sizeof(MeshInstance)),
                 instanceScratch.data(), GL_STREAM_DRAW);
    auto opaque = [](const MeshDraw& d) { return d.color.a >= 0.999f; };
    // A mirroring matrix turns the winding round.
    auto mirrored = [](const MeshDraw& d) { return glm::determinant(glm::mat3(d.model)) < 0.0f; };
    for (std::size_t first = 0; first < draws.size();) {
        const MeshDraw& head = draws[first];
        const bool solid = opaque(head), flipped = mirrored(head);
        std::size_t last = first + 1;
        while (last < draws.size() && draws[last].mesh == head.mesh &&
               draws[last].detail == head.detail && opaque(draws[last]) == solid &&
               mirrored(draws[last]) == flipped)
            ++last;
        const MeshBuffers& m = meshes[static_cast<int>(head.mesh)][static_cast<int>(head.detail)];
        glBindVertexArray(m.vao);
        PointInstanceAttributes(first * sizeof(MeshInstance));
        glDepthMask(solid ? GL_TRUE : GL_FALSE);
        // The far side of a closed opaque shape is always behind its near
        // side: culling it saves the software rasteriser half the shape's
        // triangles and their hidden pixels. See-through shapes show both.
        if (solid && Closed(head.mesh)) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // Triangles wind clockwise seen from outside (PrimitiveMesh.h).
            glFrontFace(flipped ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(last - first));
        first = last;
    }
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void GlBackend::PointInstanceAttributes(std::size_t offset) {
    // The bound vertex array reads its instances from `offset` bytes into
    // the instance buffer (bound to GL_ARRAY_BUFFER).
    auto attribute = [&](unsigned location, int size, std::size_t field) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(offset + field));
    };
    for (unsigned c = 0; c < 4; ++c)
        attribute(2 + c, 4, offsetof(MeshInstance, model) + c * sizeof(glm::vec4));
    for (unsigned c = 0; c < 3; ++c)
        attribute(6 + c, 3, offsetof(MeshInstance, normalMatrix) + c * sizeof(glm::vec3));
    attribute(9, 4, offsetof(MeshInstance, color));
    attribute(10, 4, offsetof(MeshInstance, topShift));
}

void GlBackend::DrawCustomMesh(const CustomMeshDraw& draw) {
    customMeshes->Draw(draw, view);
}

unsigned GlBackend::PaintTextureOf(PaintSurface& surface) {
    PaintTexture& paint = paintTextures[&surface];
    bool fresh = paint.texture == 0 || paint.owner.lock() != surface.Token() ||
                 paint.size != surface.CanvasSize();
    if (fresh) {
        // A new surface, or a new one at the address of a destroyed one.
        if (paint.texture == 0) glGenTextures(1, &paint.texture);
        paint.owner = surface.Token();
        paint.size = surface.CanvasSize();
        glBindTexture(GL_TEXTURE_2D, paint.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, paint.size, paint.size, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, surface.Canvas().data());
        paint.coverage.Reset(surface.Canvas(), paint.size);
        glm::ivec2 lo, hi;
        surface.TakeDirtyRect(lo, hi);
        return paint.texture;
    }
    glBindTexture(GL_TEXTURE_2D, paint.texture);
    glm::ivec2 lo, hi;
    if (surface.TakeDirtyRect(lo, hi)) {
        // Only the changed rows and columns go up, so a splat costs its own size.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, paint.size);
        const std::uint8_t* first =
            surface.Canvas().data() + (static_cast<std::size_t>(lo.y) * paint.size + lo.x) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, lo.x, lo.y, hi.x - lo.x, hi.y - lo.y, GL_RGBA,
                        GL_UNSIGNED_BYTE, first);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        paint.coverage.Update(surface.Canvas(), lo, hi);
    }
    return paint.texture;
}

void GlBackend::DrawPaint(PaintSurface& surface, const glm::mat4& face) {
    unsigned texture = PaintTextureOf(surface);
    const PaintCoverage& coverage = paintTextures[&surface].coverage;
    // Only the painted cells, a quad per run of them along a row: the rest
    // of the canvas is clear and would blend to nothing.
    glm::vec4 white(1.0f);
    spriteScratch.clear();
    coverage.ForEachRun([&](int y, int x0, int x1) {
        float u0 = coverage.Edge(x0), u1 = coverage.Edge(x1);
        float v0 = coverage.Edge(y), v1 = coverage.Edge(y + 1);
        auto at = [&](float u, float v) -> SpriteVertex {
            return {glm::vec3(face * glm::vec4(u - 0.5f, 0.0f, v - 0.5f, 1.0f)), {u, v}, white};
        };
        spriteScratch.insert(spriteScratch.end(), {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v0),
                                                   at(u1, v1), at(u0, v1)});
    });
    DrawSprites(spriteScratch, SpriteTexture, texture);
}

void GlBackend::DrawBlobShadow(const glm::vec3& centre, float radius) {
    BlobShadow shadow{centre, radius};
    DrawBlobShadows(std::span<const BlobShadow>(&shadow, 1));
}

void GlBackend::DrawBlobShadows(std::span<const BlobShadow> shadows) {
    glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    spriteScratch.clear();
    for (const BlobShadow& s : shadows) {
        const glm::vec3& c = s.centre;
        const float r = s.radius;
        spriteScratch.insert(spriteScratch.end(), {{c + glm::vec3(-r, 0, -r), {0, 0}, black},
                                                   {c + glm::vec3(r, 0, -r), {1, 0}, black},
                                                   {c + glm::vec3(r, 0, r), {1, 1}, black},
                                                   {c + glm::vec3(-r, 0, -r), {0, 0}, black},
                                                   {c + glm::vec3(r, 0, r), {1, 1}, black},
                                                   {c + glm::vec3(-r, 0, r), {0, 1}, black}});
    }
    DrawSprites(spriteScratch, SpriteShadow, 0);
}

void GlBackend::DrawBillboards(const std::vector<Billboard>& billboards) {
    // The camera's right and up axes are the first two rows of the view
    // rotation; quads spanned by them always face the camera.
    glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    spriteScratch.clear();
    spriteScratch.reserve(billboards.size() * 6);
    for (const Billboard& b : billboards) {
        glm::vec3 rx = right * (b.size * 0.5f), uy = up * (b.size * 0.5f);
        SpriteVertex v0{b.position - rx - uy, {0, 0}, b.color},
            v1{b.position + rx - uy, {1, 0}, b.color}, v2{b.position + rx + uy, {1, 1}, b.color},
            v3{b.position - rx + uy, {0, 1}, b.color};
        spriteScratch.insert(spriteScratch.end(), {v0, v1, v2, v0, v2, v3});
    }
    DrawSprites(spriteScratch, SpriteParticle, 0);
}

void GlBackend::DrawSprites(const std::vector<SpriteVertex>& vertices, SpriteMode mode,
                            unsigned texture) {
    if (vertices.empty()) return;
    glUseProgram(spriteProgram);
    glUniform1i(spriteUniforms.mode, mode);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDepthMask(GL_FALSE);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    if (passes->HasOverride()) {
        passes->DrawWithOverride(false, static_cast<int>(vertices.size()), glm::mat4(1.0f),
                                 Color(1.0f));
        return;
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glDepthMask(GL_TRUE);
}

void GlBackend::EndFrame() {
    customMeshes->EndFrame();
    passes->EndFrame();
    for (auto it = paintTextures.begin(); it != paintTextures.end();) {
        auto owner = it->second.owner.lock();
        if (!owner || !owner->alive) {
            glDeleteTextures(1, &it->second.texture);
            it = paintTextures.erase(it);
        } else {
            ++it;
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace Platform
