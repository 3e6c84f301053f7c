/*
 * Runs render passes: it keeps offscreen targets, linked pass programs and global shader values,
 * and issues the full-screen, shaded and override draws. Each draw resolves its material to a
 * shader, fetches the program, lets Apply set the GL state and fill the active uniforms by name,
 * and ends with RestoreState so that ordinary draws find their usual settings. The current target,
 * the view and the scissor are shared by these steps and decide viewport, blending and how much
 * camera depth is copied. BeginFrame must come before a frame's passes, since it resets that state
 * and advances the counter by which unused targets age.
 */
#include "platform/gl/GlPasses.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/gl/GlBackend.h"
#include "platform/gl/GlProgram.h"

namespace Platform {
namespace {

// Unused offscreen targets are kept this many frames for reuse (a pass
// takes the same sizes every frame), then freed.
constexpr long long KeepUnusedFrames = 120;

}  // namespace

GlPasses::GlPasses() {
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read from a buffer, as in Blit and DrawShaded.
    glGenVertexArrays(1, &emptyVao);
}

GlPasses::~GlPasses() {
    // Emptied slots need no test, because the glDelete calls ignore the name 0.
    for (Target& t : targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteTextures(1, &t.depth);
    }
    for (auto& [shader, program] : programs) glDeleteProgram(program.id);
    glDeleteTextures(1, &sceneDepth);
    glDeleteVertexArrays(1, &emptyVao);
}

void GlPasses::BeginFrame(const FrameView& v) {
    view = v;
    current = CameraTarget;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The camera's depth from the last frame no longer matches what will be drawn.
    sceneDepthStale = true;
    override = nullptr;
    scissor = FullArea;
    glDisable(GL_SCISSOR_TEST);
    ++frame;
}

void GlPasses::EndFrame() {
    for (Target& t : targets) {
        // Live targets, empty slots and recently released ones are passed over. A target released
        // in frame 100 is still kept in frame 219 and freed at the end of frame 220.
        if (t.live || t.fbo == 0 || frame - t.lastUsed < KeepUnusedFrames) continue;
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteTextures(1, &t.depth);
        // The slot is emptied but not erased: an id is the slot's index plus one, so erasing would
        // renumber the targets after it.
        t = Target{};
    }
    // A pass may have left its own target bound; the next draws would then miss the window.
    if (current != CameraTarget) SetTarget(CameraTarget);
    override = nullptr;
    SetScissor(FullArea);
}

// Turns the scissor's fractions into pixel edges: left, bottom, right, top. Low edges round down
// and high ones up, so a partly covered pixel is included: 0.25 to 0.5 of a width of 101 becomes
// 25 to 51. Clamping keeps areas beyond the image inside it.
glm::ivec4 GlPasses::PixelsOf(glm::ivec2 size) const {
    auto at = [](float f, int n, bool up) {
        float v = f * static_cast<float>(n);
        return std::clamp(static_cast<int>(up ? std::ceil(v) : std::floor(v)), 0, n);
    };
    return {at(scissor.x, size.x, false), at(scissor.y, size.y, false), at(scissor.z, size.x, true),
            at(scissor.w, size.y, true)};
}

void GlPasses::SetScissor(const glm::vec4& area) {
    // Kept as fractions, since the same area means other pixels in each target; SetTarget applies
    // it anew for that reason.
    scissor = area;
    ApplyScissor();
}

void GlPasses::ApplyScissor() {
    if (scissor == FullArea) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glm::ivec4 p = PixelsOf(SizeOf(current));
    glEnable(GL_SCISSOR_TEST);
    // An area whose edges are swapped would give a negative size, which glScissor rejects, leaving
    // the old rectangle in force. Zero lets nothing through instead.
    glScissor(p.x, p.y, std::max(p.z - p.x, 0), std::max(p.w - p.y, 0));
}

// Ids start at 1. One that is out of range or already released gives null.
GlPasses::Target* GlPasses::Find(RenderTargetId id) {
    if (id < 1 || id > static_cast<int>(targets.size())) return nullptr;
    Target& t = targets[static_cast<std::size_t>(id - 1)];
    return t.live ? &t : nullptr;
}

// An id that Find does not know, the camera's included, gets the size of the view.
glm::ivec2 GlPasses::SizeOf(RenderTargetId id) {
    if (Target* t = Find(id)) return {t->desc.width, t->desc.height};
    return {view.width, view.height};
}

RenderTargetId GlPasses::Create(const RenderTargetDesc& wanted) {
    RenderTargetDesc desc = wanted;
    // A size computed as half of a one-pixel window comes out as 0, which would make an image
    // nothing can be drawn into.
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    // A released target of the same kind is taken again: no new images.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Target& t = targets[i];
        // The whole description must match. The images still hold what was last drawn into them,
        // so the caller has to clear or overwrite them.
        if (!t.live && t.fbo != 0 && t.desc == desc) {
            t.live = true;
            t.lastUsed = frame;
            return static_cast<RenderTargetId>(i + 1);
        }
    }
    // A slot is free only when it is neither live nor holding images; a released target waiting
    // for reuse keeps its place.
    std::size_t slot = 0;
    while (slot < targets.size() && (targets[slot].live || targets[slot].fbo != 0)) ++slot;
    if (slot == targets.size()) targets.emplace_back();
    // Taken after the list may have grown, since growing can move its elements.
    Target& t = targets[slot];
    t.desc = desc;
    t.live = true;
    t.lastUsed = frame;
    GLint filter = desc.filter == TextureFilter::Bilinear ? GL_LINEAR : GL_NEAREST;
    auto image = [&](unsigned& texture, GLint internal, GLenum format, GLenum type) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, desc.width, desc.height, 0, format, type, nullptr);
        // The default minifying filter expects mipmaps, and with only level 0 present the texture
        // would be incomplete and unreadable.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Reads just past an edge repeat the border pixel instead of wrapping round to the
        // opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    image(t.color, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    // Depth goes into a texture, not a renderbuffer, so that a later pass can sample it as
    // TargetDepth.
    if (desc.depth) image(t.depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (desc.depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    // The failure is only logged: the caller still gets an id and may use it as usual.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("gl",
                   "an offscreen target of {} x {} is not complete; what is drawn into it "
                   "is lost",
                   desc.width, desc.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A target may be created in the middle of a pass, so the framebuffer that was being drawn
    // into is bound again.
    Target* now = Find(current);
    glBindFramebuffer(GL_FRAMEBUFFER, now ? now->fbo : 0);
    return static_cast<RenderTargetId>(slot + 1);
}

void GlPasses::Release(RenderTargetId id) {
    Target* t = Find(id);
    if (!t) return;
    // The images stay for Create to hand out again, and the wait until EndFrame frees them counts
    // from this frame.
    t->live = false;
    t->lastUsed = frame;
    // Drawing must not go on into images that the next Create may give to someone else.
    if (current == id) SetTarget(CameraTarget);
}

void GlPasses::SetTarget(RenderTargetId id) {
    Target* t = Find(id);
    // An unknown or released id selects the camera's image.
    current = t ? id : CameraTarget;
    if (current == CameraTarget) sceneDepthStale = true;
    glBindFramebuffer(GL_FRAMEBUFFER, t ? t->fbo : 0);
    glm::ivec2 size = SizeOf(current);
    glViewport(0, 0, size.x, size.y);
    // Blending and scissor both depend on the current target, so they are set after it has
    // changed.
    BlendOver();
    ApplyScissor();
}

void GlPasses::Clear(bool clearColor, bool clearDepth, const Color& color) {
    GLbitfield mask = 0;
    if (clearColor) {
        // glClear obeys the write masks, so a mask left closed would make the clear do nothing. It
        // obeys the scissor too: only the area set there is cleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    CameraDrawn();
}

void GlPasses::SetGlobalFloat(std::string_view name, float value) {
    // Stored in x; Apply hands a float uniform that component alone.
    SetGlobalVector(name, {value, 0.0f, 0.0f, 0.0f});
}

void GlPasses::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    for (Global& g : globals)
        if (g.name == name) {
            // A name has one entry, so giving it a value ends its use as a texture, and
            // SetGlobalTexture does the reverse.
            g.isTexture = false;
            g.value = value;
            return;
        }
    globals.push_back({std::string(name), false, value, {}});
}

void GlPasses::SetGlobalTexture(std::string_view name, TextureSource texture) {
    for (Global& g : globals)
        if (g.name == name) {
            g.isTexture = true;
            // Only the reference to the image is kept. It is looked up at each draw, so a target
            // released meanwhile is not found by Bind.
            g.texture = texture;
            return;
        }
    globals.push_back({std::string(name), true, glm::vec4(0.0f), texture});
}

// Makes sceneDepth hold the camera's depth for at least the scissor's pixels, copying only when
// the present copy is stale or too small.
void GlPasses::CopySceneDepth() {
    if (sceneDepth == 0 || sceneDepthSize != glm::ivec2(view.width, view.height)) {
        if (sceneDepth == 0) glGenTextures(1, &sceneDepth);
        sceneDepthSize = {view.width, view.height};
        glBindTexture(GL_TEXTURE_2D, sceneDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, view.width, view.height, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The new storage has undefined contents, so nothing copied earlier counts.
        sceneDepthStale = true;
    }
    // Draws into the camera's image since the last copy make it stale; only
    // the scissor's pixels are read, so only they are copied.
    if (current == CameraTarget) sceneDepthStale = true;
    glm::ivec4 wanted = PixelsOf(sceneDepthSize);
    if (!sceneDepthStale) {
        const glm::ivec4& c = sceneDepthCopied;
        if (wanted.x >= c.x && wanted.y >= c.y && wanted.z <= c.z && wanted.w <= c.w) return;
        // The copy grows to the rectangle around both areas, so that one rectangle still describes
        // what is valid: (0, 0, 100, 100) and (50, 50, 200, 80) give (0, 0, 200, 100).
        wanted = {std::min(wanted.x, c.x), std::min(wanted.y, c.y), std::max(wanted.z, c.z),
                  std::max(wanted.w, c.w)};
    }
    // Nothing would be read from an empty area, and returning here leaves the stale flag as it
    // was.
    if (wanted.z <= wanted.x || wanted.w <= wanted.y) return;
    // The camera's image is the window's framebuffer: its depth cannot be
    // sampled, so it is copied into a texture when a pass first reads it.
    Target* now = Find(current);
    // Only the read binding changes, so the draw target of the running pass stays in place.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, sceneDepth);
    // Source and destination offsets are equal, so a texel lies at the same position as its window
    // pixel.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, wanted.x, wanted.y, wanted.x, wanted.y,
                        wanted.z - wanted.x, wanted.w - wanted.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, now ? now->fbo : 0);
    sceneDepthCopied = wanted;
    sceneDepthStale = false;
}

glm::ivec2 GlPasses::Bind(TextureSource texture, int unit) {
    // The unit is chosen first because CopySceneDepth may bind a texture itself, and that must not
    // disturb a unit filled earlier.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glm::ivec2 size{0};
    unsigned id = 0;
    switch (texture.kind) {
        case TextureSource::Kind::None:
            break;
        case TextureSource::Kind::SceneDepth:
            CopySceneDepth();
            id = sceneDepth;
            size = sceneDepthSize;
            break;
        case TextureSource::Kind::TargetColor:
        case TextureSource::Kind::TargetDepth:
            // A target that is gone leaves the id at 0, so the unit is unbound and the returned
            // size is zero.
            if (Target* t = Find(texture.target)) {
                id = texture.kind == TextureSource::Kind::TargetColor ? t->color : t->depth;
                size = {t->desc.width, t->desc.height};
            }
            break;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    // Code that binds textures without naming a unit expects unit 0.
    glActiveTexture(GL_TEXTURE0);
    return size;
}

// Programs and failures are both remembered by the shader's address, so a Shader has to stay where
// it is while it is in use here. Null means the draw is to be skipped.
const GlPasses::Program* GlPasses::ProgramOf(const Shader& shader) {
    if (auto it = programs.find(&shader); it != programs.end()) return &it->second;
    if (std::find(failedShaders.begin(), failedShaders.end(), &shader) != failedShaders.end())
        return nullptr;
    unsigned id = 0;
    std::optional<std::string> log = LinkGlProgram(
        shader.VertexSource().c_str(), shader.FragmentSource().c_str(), {"aPosition"}, id);
    if (log) {
        Log::Error("gl", "shader \"{}\" does not compile, so what it draws is skipped: {}",
                   shader.Name(), *log);
        failedShaders.push_back(&shader);
        return nullptr;
    }
    Program program;
    program.id = id;
    // The active uniforms are listed once at link time; Apply walks this list and so never asks
    // for a name the shader does not use.
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        Uniform u;
        u.name = name;
        // GL reports an array by its first element, so "weights[0]" is stored as "weights", the
        // name under which a property would be set.
        if (u.name.size() > 3 && u.name.ends_with("[0]")) u.name.resize(u.name.size() - 3);
        u.location = glGetUniformLocation(id, name);
        u.type = type;
        // The number of elements for an array, 1 otherwise; Apply uses it as the upper limit.
        u.size = size;
        program.uniforms.push_back(std::move(u));
    }
    return &programs.emplace(&shader, std::move(program)).first->second;
}

// Sets up all state for one draw: masks, depth, blending, textures and uniforms. It leaves that
// state changed, so the caller must follow its draw with RestoreState.
void GlPasses::Apply(const Shader& shader, const Program& program, const ShaderMaterial& material,
                     const DrawValues& values) {
    glUseProgram(program.id);
    glColorMask(shader.colorWrite, shader.colorWrite, shader.colorWrite, shader.colorWrite);
    glDepthMask(shader.depthWrite ? GL_TRUE : GL_FALSE);
    // GL writes no depth while the depth test is off. A shader that writes without testing
    // therefore keeps the test enabled and lets every fragment pass with GL_ALWAYS.
    if (!shader.depthTest && !shader.depthWrite) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(shader.depthTest ? GL_LEQUAL : GL_ALWAYS);
    }
    switch (shader.blend) {
        case ShaderBlend::Off:
            glDisable(GL_BLEND);
            break;
        case ShaderBlend::Alpha:
            glEnable(GL_BLEND);
            BlendOver();
            break;
        case ShaderBlend::Premultiplied:
            glEnable(GL_BLEND);
            // The source colour already contains its alpha, so it is added in full.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
    glm::ivec2 targetSize = SizeOf(current);
    glm::mat4 viewProjection = view.projection * view.view;
    int unit = 0;
    // Sends as many components as the uniform's declared type holds, since a glUniform call of the
    // wrong type is an error. Types not listed are left alone.
    auto vec = [](const Uniform& u, const glm::vec4& v) {
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, v.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, v.x, v.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(u.location, 1, glm::value_ptr(v));
                break;
            case GL_INT:
                glUniform1i(u.location, static_cast<int>(v.x));
                break;
            default:
                break;
        }
    };
    // The order decides which value wins: the names known here, then the draw's properties, then
    // the material, then the globals. A uniform found in none of them keeps the value the program
    // had from an earlier draw.
    for (const Uniform& u : program.uniforms) {
        if (u.type == GL_SAMPLER_2D) {
            TextureSource texture;
            if (u.name == "_MainTex") {
                texture = values.mainTex;
            } else {
                for (const Global& g : globals)
                    if (g.isTexture && g.name == u.name) texture = g.texture;
            }
            Bind(texture, unit);
            glUniform1i(u.location, unit);
            // Each sampler gets a unit of its own, in the order of the list.
            ++unit;
            continue;
        }
        if (u.name == "uViewProjection") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(viewProjection));
        } else if (u.name == "uInverseViewProjection") {
            glm::mat4 inverse = glm::inverse(viewProjection);
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(inverse));
        } else if (u.name == "uModel") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(values.model));
        } else if (u.name == "uColor") {
            glUniform4fv(u.location, 1, glm::value_ptr(values.color));
        } else if (u.name == "uCentre") {
            glUniform3fv(u.location, 1, glm::value_ptr(values.centre));
        } else if (u.name == "uSize") {
            glUniform1f(u.location, values.size);
        } else if (u.name == "uCameraRight" || u.name == "uCameraUp") {
            int row = u.name == "uCameraRight" ? 0 : 1;
            // glm indexes columns first, so this picks a row of the view matrix. Row 0 of its
            // rotation is the camera's right in world space and row 1 its up.
            glm::vec3 axis(view.view[0][row], view.view[1][row], view.view[2][row]);
            glUniform3fv(u.location, 1, glm::value_ptr(axis));
        } else if (u.name == "uEye") {
            glUniform3fv(u.location, 1, glm::value_ptr(view.eye));
        } else if (u.name == "_MainTex_TexelSize") {
            glm::ivec2 s = values.mainTex.kind == TextureSource::Kind::SceneDepth
                               ? glm::ivec2(view.width, view.height)
                               : SizeOf(values.mainTex.target);
            // One texel's size comes first, then the size in pixels: an image of 200 x 100 gives
            // (0.005, 0.01, 200, 100).
            vec(u, {1.0f / static_cast<float>(std::max(s.x, 1)),
                    1.0f / static_cast<float>(std::max(s.y, 1)), s.x, s.y});
        } else if (u.name == "_ScreenParams") {
            // The other way round from the texel size, and for the target drawn into, not the
            // source: 200 x 100 gives (200, 100, 0.005, 0.01).
            vec(u,
                {targetSize.x, targetSize.y, 1.0f / static_cast<float>(std::max(targetSize.x, 1)),
                 1.0f / static_cast<float>(std::max(targetSize.y, 1))});
        } else if (const ShaderProperties::Entry* e =
                       values.properties ? values.properties->Find(u.name) : nullptr) {
            using Kind = ShaderProperties::Entry::Kind;
            if (e->kind == Kind::Int) {
                glUniform1i(u.location, e->intValue);
            } else if (e->kind == Kind::FloatArray) {
                // Limited to what the shader declares: 8 values for an array of 5 send 5, while 3
                // values send 3 and leave the last two elements as they were.
                GLsizei n = static_cast<GLsizei>(
                    std::min<std::size_t>(e->floats.size(), static_cast<std::size_t>(u.size)));
                if (n > 0) glUniform1fv(u.location, n, e->floats.data());
            } else if (e->kind == Kind::VectorArray) {
                GLsizei n = static_cast<GLsizei>(
                    std::min<std::size_t>(e->vectors.size(), static_cast<std::size_t>(u.size)));
                // The test also keeps front() from being called on an empty list.
                if (n > 0) glUniform4fv(u.location, n, glm::value_ptr(e->vectors.front()));
            } else {
                vec(u, e->vector);
            }
        } else if (const ShaderFloat* f = material.FindFloat(u.name)) {
            vec(u, {f->value, 0.0f, 0.0f, 0.0f});
        } else if (const ShaderVector* v = material.FindVector(u.name)) {
            vec(u, v->value);
        } else {
            for (const Global& g : globals)
                if (!g.isTexture && g.name == u.name) vec(u, g.value);
        }
    }
}

// For example, red at alpha 0.5 over transparent black leaves red 0.5 and alpha 0.5; using the
// colour's factors for alpha too would give 0.25.
void GlPasses::BlendOver() {
    // Into an offscreen image the coverage adds up as "over" too, so what a
    // pass draws over transparent black is premultiplied colour with its
    // coverage in alpha (the camera's image keeps the scene's own blending).
    if (current == CameraTarget)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlPasses::RestoreState() {
    // Back to what the backend's own draws expect.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    BlendOver();
}

void GlPasses::Blit(TextureSource source, RenderTargetId destination,
                    const ShaderMaterial& material) {
    // Done before the material is resolved, so the destination becomes current even when nothing
    // can be drawn. Apply also needs it for the blending and the target's size.
    SetTarget(destination);
    const Shader* shader = material.Resolve();
    const Program* program = shader ? ProgramOf(*shader) : nullptr;
    if (!program) return;
    DrawValues values;
    values.mainTex = source;
    Apply(*shader, *program, material, values);
    glBindVertexArray(emptyVao);
    // No buffer feeds these three vertices; the shader has to make a triangle covering the image
    // from the vertex index.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    RestoreState();
    CameraDrawn();
}

// Needs an override to be set and the mesh's vertex array to be bound by the caller, with 32-bit
// indices if indexed. When the override's shader is unusable the mesh is left out, not drawn in
// its own look.
void GlPasses::DrawWithOverride(bool indexed, int count, const glm::mat4& model,
                                const Color& color) {
    const Shader* shader = override->Resolve();
    const Program* program = shader ? ProgramOf(*shader) : nullptr;
    if (!program) return;
    DrawValues values;
    values.model = model;
    values.color = color;
    Apply(*shader, *program, *override, values);
    if (indexed)
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_TRIANGLES, 0, count);
    RestoreState();
    CameraDrawn();
}

void GlPasses::DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                          const ShaderProperties& properties) {
    const Shader* shader = material.Resolve();
    const Program* program = shader ? ProgramOf(*shader) : nullptr;
    if (!program) return;
    DrawValues values;
    values.centre = centre;
    values.size = size;
    // Only the address is held, which is enough because the values are read within this call.
    values.properties = &properties;
    Apply(*shader, *program, material, values);
    glBindVertexArray(emptyVao);
    // Two triangles without buffers; the shader makes their corners from the vertex index and can
    // place them with uCentre, uSize and the camera's axes. They go into the current target.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    RestoreState();
    CameraDrawn();
}

// --- GlBackend's pass calls ---

RenderTargetId GlBackend::CreateRenderTarget(const RenderTargetDesc& desc) {
    return passes->Create(desc);
}
void GlBackend::ReleaseRenderTarget(RenderTargetId target) {
    passes->Release(target);
}
void GlBackend::SetRenderTarget(RenderTargetId target) {
    passes->SetTarget(target);
}
void GlBackend::SetScissor(const glm::vec4& area) {
    passes->SetScissor(area);
}
void GlBackend::ClearRenderTarget(bool clearColor, bool clearDepth, const Color& color) {
    passes->Clear(clearColor, clearDepth, color);
}
void GlBackend::SetGlobalFloat(std::string_view name, float value) {
    passes->SetGlobalFloat(name, value);
}
void GlBackend::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    passes->SetGlobalVector(name, value);
}
void GlBackend::SetGlobalTexture(std::string_view name, TextureSource texture) {
    passes->SetGlobalTexture(name, texture);
}
void GlBackend::Blit(TextureSource source, RenderTargetId destination,
                     const ShaderMaterial& material) {
    // The destination stays the current target afterwards, so draws that follow land in it until
    // another is set.
    passes->Blit(source, destination, material);
}
void GlBackend::SetOverrideMaterial(const ShaderMaterial* material) {
    // BeginFrame and EndFrame both drop the override, so it has to be set again in each frame that
    // wants it.
    passes->SetOverride(material);
}
void GlBackend::DrawShaded(const glm::vec3& centre, float size, const ShaderMaterial& material,
                           const ShaderProperties& properties) {
    passes->DrawShaded(centre, size, material, properties);
}

}  // namespace Platform
