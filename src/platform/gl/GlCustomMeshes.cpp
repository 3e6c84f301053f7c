/*
 * Uploads meshes held in memory to OpenGL and draws each with the program its shader name selects.
 * Draw takes the program from ProgramOf and the buffers from UploadOf, sets the common uniforms,
 * lays the material's own properties over them and issues one indexed call. Both lookups are
 * caches: a program is linked at its first use, and an upload is refilled when the mesh's revision
 * changes. EndFrame has to run regularly, because it is what returns the GPU memory of meshes that
 * have expired while this object lives.
 */
#include "platform/gl/GlCustomMeshes.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/gl/GlProgram.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Shader.h"

namespace Platform {
namespace {

// The same lighting as the primitives', with the vertex colour multiplying
// the material's: a combined level keeps each piece's colour.
constexpr const char* BuiltInVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec3 uEye;
out vec3 vNormal;
out vec3 vToEye;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vToEye = uEye - world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
})";

// Lit by the shared LitSurface (LitFragmentShader puts it in front).
constexpr const char* BuiltInFragmentShader = R"(
in vec3 vNormal;
in vec3 vToEye;
in vec4 vColor;
uniform vec4 uColor;
uniform vec4 uTopColor;
uniform float uTopBlend;
uniform float uSaturation;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(vToEye);
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 base = mix(uColor.rgb, uTopColor.rgb, uTopBlend * clamp(n.y, 0.0, 1.0)) * vColor.rgb;
    fragColor = vec4(LitSurface(base, uSaturation, n, toEye, uLightDirection), uColor.a * vColor.a);
})";

// The compiler's or linker's complaint, or nullopt when it worked.
std::optional<std::string> Link(const std::string& vertex, const std::string& fragment,
                                unsigned& program) {
    // The names stand in the order of the attribute slots 0, 1 and 2 that UploadOf fills, so a
    // change to one needs the same change in the other.
    return LinkGlProgram(vertex.c_str(), fragment.c_str(), {"aPosition", "aNormal", "aColor"},
                         program);
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a scale
// of (2, 1, 1) gives (0.5, 1, 1), and the fragment shader restores the length. A mesh flattened to
// a plane has a determinant of zero and no inverse, so its plain 3x3 part is used instead of a
// division by zero.
glm::mat3 NormalMatrix(const glm::mat4& model) {
    glm::mat3 m(model);
    if (std::abs(glm::determinant(m)) < 1e-12f) return m;
    return glm::transpose(glm::inverse(m));
}

}  // namespace

GlCustomMeshes::GlCustomMeshes() {
    // ProgramOf falls back to this program, so a failure here ends construction, while a failing
    // shader asset is only logged.
    if (auto error =
            Link(BuiltInVertexShader, LitFragmentShader(BuiltInFragmentShader), builtIn.id))
        throw std::runtime_error("gl: the built-in mesh shader failed: " + *error);
    Locate(builtIn);
}

// Deletes GL objects, so the context must still be current.
GlCustomMeshes::~GlCustomMeshes() {
    for (auto& [id, upload] : uploads) {
        unsigned buffers[] = {upload.vertexBuffer, upload.colorBuffer, upload.indexBuffer};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &upload.vao);
    }
    for (auto& [name, program] : shaders)
        if (program.id) glDeleteProgram(program.id);
    glDeleteProgram(builtIn.id);
}

// A uniform the program does not use gets location -1, which the glUniform calls ignore. Draw can
// therefore set every common uniform without asking which ones a shader declares.
void GlCustomMeshes::Locate(Program& p) {
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = at("uModel");
    p.normalMatrix = at("uNormalMatrix");
    p.viewProjection = at("uViewProjection");
    p.color = at("uColor");
    p.topColor = at("uTopColor");
    p.topBlend = at("uTopBlend");
    p.saturation = at("uSaturation");
    p.lightDirection = at("uLightDirection");
    p.eye = at("uEye");
}

// The reference stays valid while more shaders are added, since a std::map does not move its
// entries.
GlCustomMeshes::Program& GlCustomMeshes::ProgramOf(std::string_view shader) {
    if (shader.empty()) return builtIn;
    auto found = shaders.find(shader);
    if (found == shaders.end()) {
        Program program;
        // The check has to come first: the result of Shader::Find is dereferenced below without a
        // null test, which only a shader that passed may reach.
        std::optional<std::string> error = MeshFilter::CheckShader(shader);
        if (!error) {
            const Shader* source = Shader::Find(shader);
            error = Link(source->VertexSource(), source->FragmentSource(), program.id);
        }
        if (error)
            Log::Error("gl",
                       "[{}] the shader cannot be used ({}); its meshes are drawn with the "
                       "built-in lighting",
                       shader, *error);
        else
            Locate(program);
        // Failures are stored as well, so a broken shader is compiled and logged once and not
        // again at each draw.
        found = shaders.emplace(std::string(shader), std::move(program)).first;
    }
    return found->second.id ? found->second : builtIn;
}

// Entries are keyed by the mesh's id. The same GL names are kept for a new revision and only their
// contents are replaced. The mesh must not be null.
const GlCustomMeshes::Upload& GlCustomMeshes::UploadOf(const std::shared_ptr<const Mesh>& mesh) {
    Upload& u = uploads[mesh->Id()];
    // The vao test marks a new entry, whose revision of 0 could otherwise equal the mesh's own and
    // pass for an upload already made.
    if (u.vao && u.revision == mesh->Revision()) return u;
    if (!u.vao) {
        glGenVertexArrays(1, &u.vao);
        glGenBuffers(1, &u.vertexBuffer);
        glGenBuffers(1, &u.colorBuffer);
        glGenBuffers(1, &u.indexBuffer);
    }
    // Held weakly, so the upload does not keep the mesh alive and EndFrame can see when it is
    // gone.
    u.mesh = mesh;
    u.revision = mesh->Revision();
    // Bound before the rest, because the vertex array records the attribute pointers and the index
    // buffer set below.
    glBindVertexArray(u.vao);
    glBindBuffer(GL_ARRAY_BUFFER, u.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // Colours count only when there is one per vertex; a shorter array would let the GPU read past
    // its end.
    if (mesh->colors.size() == mesh->vertices.size()) {
        glBindBuffer(GL_ARRAY_BUFFER, u.colorBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->colors.size() * sizeof(Color)),
                     mesh->colors.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    } else {
        // An earlier revision may have had colours, and the attribute would go on reading that old
        // buffer if it stayed enabled.
        glDisableVertexAttribArray(2);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    u.indexCount = static_cast<int>(mesh->indices.size());
    return u;
}

// The glUniform calls act on the program in use, so Draw must have made this one current.
// Locations of -1 are remembered too, so a name the shader lacks is asked for only once.
void GlCustomMeshes::SetProperties(Program& program, const Material& material) {
    auto location = [&](const std::string& name) {
        auto found = program.properties.find(name);
        if (found == program.properties.end())
            found = program.properties.emplace(name, glGetUniformLocation(program.id, name.c_str()))
                        .first;
        return found->second;
    };
    for (const auto& [name, value] : material.Floats())
        if (int at = location(name); at >= 0) glUniform1f(at, value);
    for (const auto& [name, value] : material.Colors())
        if (int at = location(name); at >= 0) glUniform4fv(at, 1, glm::value_ptr(value));
}

void GlCustomMeshes::Draw(const CustomMeshDraw& d, const FrameView& view) {
    if (!d.mesh || d.mesh->indices.empty()) return;
    Program& p = ProgramOf(d.shader);
    const Upload& u = UploadOf(d.mesh);
    glUseProgram(p.id);
    glm::mat4 viewProjection = view.projection * view.view;
    glm::mat3 normalMatrix = NormalMatrix(d.model);
    glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.55f));
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform3fv(p.lightDirection, 1, glm::value_ptr(light));
    glUniform3fv(p.eye, 1, glm::value_ptr(view.eye));
    glUniform4fv(p.color, 1, glm::value_ptr(d.shade.color));
    glUniform4fv(p.topColor, 1, glm::value_ptr(d.shade.topColor));
    glUniform1f(p.topBlend, d.shade.topBlend);
    glUniform1f(p.saturation, d.shade.saturation);
    // Set after the common uniforms, so a property of the same name wins over the value from the
    // shade. The built-in program, also when it stands in for a failed shader, takes its look from
    // the shade alone.
    if (d.material && &p != &builtIn) SetProperties(p, *d.material);
    glBindVertexArray(u.vao);
    // Without colours of its own a mesh reads white from the constant
    // attribute, so the material's colour alone shows.
    if (d.mesh->colors.size() != d.mesh->vertices.size()) glVertexAttrib4f(2, 1, 1, 1, 1);
    // A see-through mesh leaves depth untouched, so what is drawn behind it later still shows:
    // alpha 0.5 does not write depth, 1.0 does.
    glDepthMask(d.shade.color.a < 0.999f ? GL_FALSE : GL_TRUE);
    glDrawElements(GL_TRIANGLES, u.indexCount, GL_UNSIGNED_INT, nullptr);
    // Put back at once, since later draws and depth clears obey the same mask.
    glDepthMask(GL_TRUE);
}

void GlCustomMeshes::EndFrame() {
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (it->second.mesh.expired()) {
            unsigned buffers[] = {it->second.vertexBuffer, it->second.colorBuffer,
                                  it->second.indexBuffer};
            glDeleteBuffers(3, buffers);
            glDeleteVertexArrays(1, &it->second.vao);
            // erase returns the next entry, so the loop steps forward itself only when nothing was
            // removed.
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Platform
