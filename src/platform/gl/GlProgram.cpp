#include "platform/gl/GlProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace Platform {
namespace {

// The compiler's complaint, or nullopt when the stage compiled.
std::optional<std::string> Compile(GLenum kind, const char* source, unsigned& shader) {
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
        glDeleteShader(vs);
        return "fragment shader: " + *error;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    unsigned location = 0;
    for (const char* name : attributes) glBindAttribLocation(program, location++, name);
    glLinkProgram(program);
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

}  // namespace Platform
