/*
 * Builds GL program objects from GLSL source text and composes the fragment source of lit meshes.
 * LinkGlProgram sends both stages through Compile, links them and hands any failure back as text,
 * leaving it to the caller to report. LitFragmentShader only joins strings, so its result still
 * has to go through LinkGlProgram. Compiling and linking need a current GL context.
 */
#include "platform/gl/GlProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace Platform {
namespace {

// The version directive opens the string because GLSL allows only blanks and comments before it.
// `lightDirection` points from the surface towards the light. A normal facing a light straight
// overhead gives 0.38 + 0.22 + 0.55 = 1.15 times the base, one facing straight down 0.38, so the
// result can exceed 1 before the highlight adds up to 0.12.
constexpr const char* LitSurfaceFunction = R"(#version 330 core
vec3 LitSurface(vec3 base, float saturation, vec3 n, vec3 toEye, vec3 lightDirection) {
    float grey = dot(base, vec3(0.299, 0.587, 0.114));
    base = clamp(mix(vec3(grey), base, saturation), 0.0, 1.0);
    float diffuse = max(dot(n, lightDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = base * (0.38 + 0.22 * sky + 0.55 * diffuse);
    // x^32 by five squarings: pow is an exp and a log per pixel in software.
    float highlight = max(dot(reflect(-lightDirection, n), toEye), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    return lit + vec3(highlight * 0.12);
}
)";

// The compiler's complaint, or nullopt when the stage compiled.
std::optional<std::string> Compile(GLenum kind, const char* source, unsigned& shader) {
    // On failure the log is read before the shader is deleted, since it goes with the object; text
    // beyond 1023 characters is cut off.
    shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return std::nullopt;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    shader = 0;
    return std::string(log);
}

}  // namespace

std::optional<std::string> LinkGlProgram(const char* vertex, const char* fragment,
                                         std::initializer_list<const char*> attributes,
                                         unsigned& program) {
    program = 0;
    unsigned vs = 0, fs = 0;
    if (auto error = Compile(GL_VERTEX_SHADER, vertex, vs)) return "vertex shader: " + *error;
    if (auto error = Compile(GL_FRAGMENT_SHADER, fragment, fs)) {
        // The vertex stage has already compiled here and would leak on this early return.
        glDeleteShader(vs);
        return "fragment shader: " + *error;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    unsigned location = 0;
    // Attribute bindings take effect at the next link, so they must come before it.
    for (const char* name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program, on the
    // failure path too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return std::nullopt;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    program = 0;
    return "link: " + std::string(log);
}

std::string LitFragmentShader(const char* body) {
    // `body` must not bring a version line of its own, as it lands after the function.
    return std::string(LitSurfaceFunction) + body;
}

}  // namespace Platform
